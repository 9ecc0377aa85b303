// A batch acting on a saved result (`--batch MODE --from FILE`): each file proven at the moment
// of its step, a refused file named and passed over while the batch goes on, the keep options
// of the command line over the saved ones, and the command line's mistakes refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli/ConsoleFrom.h"
#include "cli/ReportReader.h"
#include "platform/FileSystem.h"
#include "tests/cli/TspotProcess.h"
#include "tests/support/ListedSearch.h"
#include "tests/support/TempDir.h"

namespace {

using tspot::test::RunTspot;
using tspot::test::TspotRun;

using namespace tspot;
using tspot::test::ListedSearch;
using tspot::test::ReadFile;
using tspot::test::TempDir;

// Three groups saved as a result: a/one = b/one, a/two = b/two = c/two, a/three = b/three.
struct Saved {
  TempDir t;
  std::string file = t / "saved.json";
  explicit Saved(engine::KeepRule rule = engine::KeepRule::First) {
    t.write("a/one", "first");
    t.write("b/one", "first");
    t.write("a/two", "second!");
    t.write("b/two", "second!");
    t.write("c/two", "second!");
    t.write("a/three", "third one");
    t.write("bbbb/three", "third one");
    ListedSearch search;
    search.opts.Keep.rule = rule;
    search.Run({t / "a", t / "b", t / "c", t / "bbbb"});
    std::vector<size_t> rows(search.eng.GroupStart.size());
    for (size_t k = 0; k < rows.size(); ++k) rows[k] = k;
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(cli::SaveReportFile(file, search.eng, search.opts, rows), "");
  }
};

struct Outcome {
  int status;
  std::string out, err;
};

Outcome RunFrom(const cli::FromRequest& request) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Outcome r;
  r.status = cli::RunBatchFromSavedResult(request, {stdin, out, err, false});
  auto slurp = [](std::FILE* f) {
    std::string text;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  };
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

cli::FromRequest Request(const std::string& file, actions::BatchMode mode, bool dryRun = false) {
  cli::FromRequest r;
  r.file = file;
  r.batch.mode = mode;
  r.batch.yes = true;
  r.batch.dryRun = dryRun;
  return r;
}

// Puts at `path` a new file (another identity) with `bytes` and the times the old one had.
void ReplaceKeepingTime(const std::string& path, const std::string& bytes) {
  struct stat old;
  ASSERT_EQ(::stat(path.c_str(), &old), 0);
  const std::string temp = path + ".new";
  std::ofstream(temp) << bytes;
  const struct timespec times[2] = {old.st_atim, old.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, temp.c_str(), times, 0), 0);
  ASSERT_EQ(::rename(temp.c_str(), path.c_str()), 0);
}

// Edits `path` in place to `bytes` of the same length, its modification time put back: only
// its change time tells.
void EditKeepingTime(const std::string& path, const std::string& bytes) {
  struct stat old;
  ASSERT_EQ(::stat(path.c_str(), &old), 0);
  std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << bytes;
  const struct timespec times[2] = {old.st_atim, old.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Two files of the saved groups changed after the save (one in the group of two, one in the
// group of three): each is refused and named, nothing of them is lost, and the batch goes on
// with every other file, which it acts on. Exit status 1.
TEST(BatchFrom, AChangedFileIsRefusedAndNamedAndTheBatchGoesOn) {
  struct Case {
    const char* name;
    std::function<void(const std::string&, const std::string&)> change;  // path, its bytes
    const char* reason;
  } cases[] = {
      {"edited",
       [](const std::string& p, const std::string& b) { EditKeepingTime(p, "X" + b.substr(1)); },
       "has changed since the search"},
      {"deleted",
       [](const std::string& p, const std::string&) { ASSERT_EQ(::unlink(p.c_str()), 0); }, ""},
      {"replaced, other bytes, same size and times",
       [](const std::string& p, const std::string& b) { ReplaceKeepingTime(p, "X" + b.substr(1)); },
       "has changed since the search"},
      {"replaced, same bytes, same size and times",
       [](const std::string& p, const std::string& b) { ReplaceKeepingTime(p, b); },
       "has changed since the search"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Saved s;
    c.change(s.t / "b/one", "first");
    c.change(s.t / "c/two", "second!");
    const Outcome r = RunFrom(Request(s.file, actions::BatchMode::Delete));
    EXPECT_EQ(r.status, 1) << r.err;
    // The proven files are deleted, the kept ones stay.
    EXPECT_FALSE(platform::FileExists(s.t / "b/two")) << r.err;
    EXPECT_FALSE(platform::FileExists(s.t / "bbbb/three")) << r.err;
    EXPECT_EQ(ReadFile(s.t / "a/one"), "first");
    EXPECT_EQ(ReadFile(s.t / "a/two"), "second!");
    EXPECT_EQ(ReadFile(s.t / "a/three"), "third one");
    EXPECT_NE(r.out.find("delete: " + s.t / "b/two\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("delete: " + s.t / "bbbb/three\n"), std::string::npos) << r.out;
    if (std::string(c.name) != "deleted") {
      // The changed files stay as they are now, each named with why.
      EXPECT_TRUE(platform::FileExists(s.t / "b/one"));
      EXPECT_TRUE(platform::FileExists(s.t / "c/two"));
      for (const char* changed : {"b/one", "c/two"})
        EXPECT_NE(r.err.find(s.t / changed + "\n" + c.reason), std::string::npos) << changed << "\n"
                                                                                  << r.err;
      EXPECT_EQ(r.out.find("delete: " + s.t / "b/one"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("delete: " + s.t / "c/two"), std::string::npos) << r.out;
    } else {
      // The group of two lost its second file: it is named as left alone.
      EXPECT_NE(r.err.find(s.t / "b/one" + "\nno longer exists"), std::string::npos) << r.err;
    }
    EXPECT_NE(r.err.find("some files were refused and left as they are"), std::string::npos)
        << r.err;
  }
}

// Everything as saved: the batch acts on every group and exits 0; a dry run before it prints
// the same steps, says that each file is compared in full, and touches nothing.
TEST(BatchFrom, AnUnchangedResultIsActedOnWholeAndADryRunTouchesNothing) {
  Saved s;
  const Outcome dry = RunFrom(Request(s.file, actions::BatchMode::HardLink, true));
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("note: the groups come from a saved result"), std::string::npos);
  EXPECT_NE(dry.out.find("would hard link: " + s.t / "c/two -> " + s.t / "a/two"),
            std::string::npos)
      << dry.out;
  EXPECT_NE(dry.err.find("dry run: nothing was touched"), std::string::npos);
  struct stat a, c;
  ASSERT_EQ(::stat((s.t / "c/two").c_str(), &c), 0);
  EXPECT_EQ(c.st_nlink, 1u);

  const Outcome real = RunFrom(Request(s.file, actions::BatchMode::HardLink));
  EXPECT_EQ(real.status, 0) << real.err;
  ASSERT_EQ(::stat((s.t / "a/two").c_str(), &a), 0);
  ASSERT_EQ(::stat((s.t / "c/two").c_str(), &c), 0);
  EXPECT_EQ(a.st_ino, c.st_ino);
  EXPECT_EQ(a.st_nlink, 3u);
  EXPECT_NE(real.err.find("tspot: 3 groups, 4 files changed"), std::string::npos) << real.err;
}

// The kept file edited with its times put back (a change only its change time tells): its
// group is left as it is and named; the other groups are acted on.
TEST(BatchFrom, AChangedKeptFileLeavesItsGroupAlone) {
  Saved s;
  // The kept file itself changed: its group is left as it is, named.
  EditKeepingTime(s.t / "a/three", "THIRD ONE");
  const Outcome r = RunFrom(Request(s.file, actions::BatchMode::Delete));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadFile(s.t / "a/three"), "THIRD ONE");
  EXPECT_EQ(ReadFile(s.t / "bbbb/three"), "third one");
  EXPECT_NE(r.err.find(s.t / "a/three"), std::string::npos) << r.err;
  EXPECT_FALSE(platform::FileExists(s.t / "b/one"));
}

// The keep options: the command line's, when given, over those saved with the result.
TEST(BatchFrom, TheCommandLinesKeepOptionsGoOverTheSavedOnes) {
  engine::KeepPolicy saved;
  saved.keepFolders = {"/saved"};
  saved.rule = engine::KeepRule::Oldest;
  const struct {
    std::vector<std::string> folders;
    bool ruleGiven;
    engine::KeepRule rule;
    std::vector<std::string> wantFolders;
    engine::KeepRule wantRule;
  } cases[] = {
      {{}, false, engine::KeepRule::First, {"/saved"}, engine::KeepRule::Oldest},
      {{"/given"}, false, engine::KeepRule::First, {"/given"}, engine::KeepRule::Oldest},
      {{}, true, engine::KeepRule::First, {"/saved"}, engine::KeepRule::First},
      {{"/given"}, true, engine::KeepRule::Newest, {"/given"}, engine::KeepRule::Newest},
  };
  for (const auto& c : cases) {
    cli::FromRequest request;
    request.keep.keepFolders = c.folders;
    request.keep.rule = c.rule;
    request.keepFoldersGiven = !c.folders.empty();
    request.keepRuleGiven = c.ruleGiven;
    const engine::KeepPolicy keep = cli::KeepForSavedResult(saved, request);
    EXPECT_EQ(keep.keepFolders, c.wantFolders);
    EXPECT_EQ(keep.rule, c.wantRule);
  }

  // Through a batch: saved with "longest-path", the longest path of each group is kept unless
  // the command line names another rule.
  {
    Saved s(engine::KeepRule::LongestPath);
    EXPECT_EQ(RunFrom(Request(s.file, actions::BatchMode::Delete)).status, 0);
    EXPECT_TRUE(platform::FileExists(s.t / "bbbb/three"));
    EXPECT_FALSE(platform::FileExists(s.t / "a/three"));
  }
  {
    Saved s(engine::KeepRule::LongestPath);
    cli::FromRequest request = Request(s.file, actions::BatchMode::Delete);
    request.keep.rule = engine::KeepRule::ShortestPath;
    request.keepRuleGiven = true;
    EXPECT_EQ(RunFrom(request).status, 0);
    EXPECT_TRUE(platform::FileExists(s.t / "a/three"));
    EXPECT_FALSE(platform::FileExists(s.t / "bbbb/three"));
  }
  {
    // A keep folder given now protects its files whatever was saved.
    Saved s;
    cli::FromRequest request = Request(s.file, actions::BatchMode::Delete);
    request.keep.keepFolders = {s.t / "bbbb"};
    request.keepFoldersGiven = true;
    EXPECT_EQ(RunFrom(request).status, 0);
    EXPECT_TRUE(platform::FileExists(s.t / "bbbb/three"));
    EXPECT_FALSE(platform::FileExists(s.t / "a/three"));
  }
}

// A keep folder saved with the result that no longer exists stops the run before anything is
// touched, as does a file that is no saved result.
TEST(BatchFrom, AMissingKeepFolderOrAnUnreadableFileStopsBeforeAnything) {
  TempDir gone;
  const std::string keep = gone / "keep";
  Saved s;
  {
    // Saved again with a keep folder that is then removed.
    ListedSearch search;
    gone.mkdir("keep");
    search.opts.Keep.keepFolders = {keep};
    search.Run({s.t / "a", s.t / "b"});
    ASSERT_EQ(cli::SaveReportFile(s.file, search.eng, search.opts, {0}), "");
    ASSERT_EQ(::rmdir(keep.c_str()), 0);
  }
  Outcome r = RunFrom(Request(s.file, actions::BatchMode::Delete));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("keep folder \"" + keep + "\" does not exist (a keep folder saved"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(platform::FileExists(s.t / "b/one"));

  s.t.write("not.json", "{\"journal\": 1}");
  r = RunFrom(Request(s.t / "not.json", actions::BatchMode::Delete));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(s.t / "not.json: it is not a saved result of tspot"), std::string::npos)
      << r.err;
}

#ifdef TSPOT_BIN
// The program: what goes with --from and what does not, and the exit statuses.
TEST(BatchFrom, ThroughTheProgram) {
  Saved s;
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } refused[] = {
      {{"--from", s.file}, 2, "--from FILE needs --batch MODE"},
      {{"--batch", "delete", "--from", s.file, s.t / "a"}, 2, "it takes no folder"},
      {{"--list", "--batch", "delete", "--from", s.file}, 2, "it takes no folder, --list"},
      {{"--batch", "delete", "--from", s.file, "--mask", "*.txt"},
       2,
       "search and report options do not go with it"},
      {{"--batch", "delete", "--from", s.file, "--format", "json"},
       2,
       "search and report options do not go with it"},
      {{"--batch", "delete", "--from", s.t / "none.json", "--yes"}, 2, "none.json: "},
      // No terminal to ask on, and no --yes.
      {{"--batch", "delete", "--from", s.file}, 2, "no terminal to ask on"},
  };
  for (const auto& c : refused) {
    const TspotRun r = RunTspot(c.args);
    EXPECT_EQ(r.status, c.status) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << "\n" << r.err;
  }
  EXPECT_TRUE(platform::FileExists(s.t / "b/one"));

  TspotRun r = RunTspot({"--batch", "symlink", "--from", s.file, "--dry-run"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("would symbolic link: " + s.t / "b/one"), std::string::npos);
  s.t.write("b/one", "FIRST");
  r = RunTspot({"--batch", "symlink", "--from", s.file, "--yes"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(s.t / "b/one"), std::string::npos);
  EXPECT_EQ(ReadFile(s.t / "b/one"), "FIRST");
  char buf[4096];
  const ssize_t n = ::readlink((s.t / "b/two").c_str(), buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), s.t / "a/two");
}
#endif

}  // namespace
