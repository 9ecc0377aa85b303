// Results saved as the JSON report and read back: the same groups, a proposal that every
// listing and action proves again, and any other format refused.
#include "cli/ReportReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "actions/ResultLists.h"
#include "cli/ConsoleBatch.h"
#include "platform/FileSystem.h"
#include "tests/support/ListedSearch.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot;
using tspot::test::ListedSearch;
using tspot::test::TempDir;

std::vector<size_t> AllRows(const engine::SearchResult& eng) {
  std::vector<size_t> rows(eng.GroupStart.size());
  for (size_t k = 0; k < rows.size(); ++k) rows[k] = k;
  return rows;
}

// Each group as a listing shows it now: paths sorted, groups sorted.
std::vector<std::vector<std::string>> Listed(const engine::SearchResult& eng) {
  std::vector<std::vector<std::string>> groups;
  for (size_t g = 0; g < eng.GroupStart.size(); ++g) {
    const engine::GroupListing l =
        engine::ListGroup(eng, eng.EntriesOfGroup(g).front(), engine::CompareOptions{});
    std::vector<std::string> paths;
    for (int e : l.entries) paths.push_back(eng.FileRecords[static_cast<size_t>(e)].Path());
    std::sort(paths.begin(), paths.end());
    if (paths.size() >= 2) groups.push_back(std::move(paths));
  }
  std::sort(groups.begin(), groups.end());
  return groups;
}

struct Saved {
  TempDir t;
  ListedSearch search;
  std::string file;
  Saved() {
    t.write("a/one", "first");
    t.write("b/one", "first");
    t.write("a/two", "second!");
    t.write("b/two", "second!");
    t.write("c/\xff", "second!");
    search.opts.MinSize = 2;
    search.opts.ExcludeFolders = {"skip*"};
    search.Run({t / "a", t / "b", t / "c"});
    file = t / "saved.json";
    EXPECT_EQ(cli::SaveReportFile(file, search.eng, search.opts, AllRows(search.eng)), "");
  }
};

TEST(ReportReader, ASavedSearchOpensWithTheSameGroupsAndOptions) {
  Saved s;
  cli::OpenedReport r;
  ASSERT_EQ(cli::ReadReportFile(s.file, r), "");
  EXPECT_EQ(Listed(r.result), Listed(s.search.eng));
  EXPECT_EQ(Listed(r.result).size(), 2u);
  EXPECT_EQ(r.result.GroupsRecorded, 2);
  EXPECT_EQ(r.result.FilesInGroups, 5);
  EXPECT_EQ(r.result.ReclaimableBytes, s.search.eng.ReclaimableBytes);
  EXPECT_EQ(r.options.Roots, s.search.opts.Roots);
  EXPECT_EQ(r.options.MinSize, 2);
  EXPECT_EQ(r.options.MaxSize, -1);
  EXPECT_EQ(r.options.ExcludeFolders, std::vector<std::string>{"skip*"});
  // Nothing of the contents is taken on trust: every listing reads the files again.
  EXPECT_TRUE(
      std::all_of(r.result.ClassOf.begin(), r.result.ClassOf.end(), [](int c) { return c == -2; }));
  // The identity and times of each file are those the search saw.
  for (const engine::FileRecord& f : r.result.FileRecords) {
    auto st = platform::Stat(f.Path());
    ASSERT_TRUE(st) << f.Path();
    EXPECT_TRUE(platform::IdOf(*st) == f.Id) << f.Path();
    EXPECT_EQ(platform::MTimeNs(*st), f.MTime);
    EXPECT_EQ(platform::CTimeNs(*st), f.CTime);
  }
}

// Runs a delete batch without a question on `eng`; its exit status.
int DeleteAll(engine::SearchResult& eng) {
  actions::ResultLists lists(eng);
  lists.ShowGroups();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  cli::BatchRequest req;
  req.mode = actions::BatchMode::Delete;
  req.yes = true;
  const int status = cli::RunConsoleBatch(eng, lists, req, {stdin, out, err, false});
  std::fclose(out);
  std::fclose(err);
  return status;
}

// Puts at `path` a new file with `bytes` and the modification time the old one had.
void ReplaceKeepingTime(const std::string& path, const std::string& bytes) {
  struct stat old;
  ASSERT_EQ(::stat(path.c_str(), &old), 0);
  const std::string temp = path + ".new";
  std::ofstream(temp) << bytes;
  const struct timespec times[2] = {old.st_atim, old.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, temp.c_str(), times, 0), 0);
  ASSERT_EQ(::rename(temp.c_str(), path.c_str()), 0);
}

// A file changed after the result was saved is never acted on: a listing reads it again and
// the action checks it against what was saved. The other group goes on.
TEST(ReportReader, AnOpenedResultIsProvenBeforeAnyAction) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> change;
  } cases[] = {
      {"edited", [](const TempDir& t) { t.write("b/one", "FIRST"); }},
      {"deleted", [](const TempDir& t) { ASSERT_EQ(::unlink((t / "b/one").c_str()), 0); }},
      {"replaced, other bytes", [](const TempDir& t) { ReplaceKeepingTime(t / "b/one", "fir5t"); }},
      {"replaced, same bytes", [](const TempDir& t) { ReplaceKeepingTime(t / "b/one", "first"); }},
  };
  for (const Case& c : cases) {
    Saved s;
    c.change(s.t);
    cli::OpenedReport r;
    ASSERT_EQ(cli::ReadReportFile(s.file, r), "") << c.name;
    // A listing that no longer finds the group leaves it alone; one that finds it (the same
    // bytes under a new identity) meets the action's proof, which refuses the file and stops
    // the batch, as after a search.
    const bool replacedSame = std::string(c.name) == "replaced, same bytes";
    EXPECT_EQ(DeleteAll(r.result), 1) << c.name;
    // The kept file of the changed group stays, and so does whatever is at b/one now.
    EXPECT_TRUE(platform::FileExists(s.t / "a/one")) << c.name;
    if (std::string(c.name) != "deleted") {
      EXPECT_TRUE(platform::FileExists(s.t / "b/one")) << c.name;
    }
    // The unchanged group was proven and acted on (its first file stays alone), unless the
    // batch stopped before it.
    EXPECT_TRUE(platform::FileExists(s.t / "a/two")) << c.name;
    EXPECT_EQ(platform::FileExists(s.t / "b/two"), replacedSame) << c.name;
    EXPECT_EQ(platform::FileExists(s.t / "c/\xff"), replacedSame) << c.name;
  }
}

// Saving leaves out what no longer holds: a file changed since the search, and a group left
// with one file.
TEST(ReportReader, SavingLeavesOutFilesChangedSinceTheSearch) {
  Saved s;
  s.t.write("b/one", "FIRST");
  ASSERT_EQ(::unlink((s.t / "c/\xff").c_str()), 0);
  ASSERT_EQ(cli::SaveReportFile(s.file, s.search.eng, s.search.opts, AllRows(s.search.eng)), "");
  cli::OpenedReport r;
  ASSERT_EQ(cli::ReadReportFile(s.file, r), "");
  EXPECT_EQ(Listed(r.result),
            (std::vector<std::vector<std::string>>{{s.t / "a/two", s.t / "b/two"}}));
}

TEST(ReportReader, OtherFormatsAreRefused) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"not json", "not a saved result of tspot (not JSON)"},
      {"[1, 2]", "not a saved result of tspot"},
      {"{\"journal\": 1}", "not a saved result of tspot"},
      {"{\"groups\": [], \"summary\": {}, \"unreadable\": []}", "earlier version of tspot"},
      {"{\"format\": \"something else\", \"version\": 1}", "not a saved result of tspot"},
      {"{\"format\": \"tspot report\", \"version\": 2}", "format version 2, and this version"},
      {"{\"format\": \"tspot report\", \"version\": \"1\"}", "format version unknown"},
      {"{\"format\": \"tspot report\", \"version\": 1}", "damaged: the file has no \"options\""},
  };
  for (const auto& c : cases) {
    cli::OpenedReport r;
    const std::string err = cli::ReadReport(c.text, r);
    EXPECT_NE(err.find(c.error), std::string::npos) << c.text << " -> " << err;
  }
}

// A saved file whose fields were altered is refused, never half read.
TEST(ReportReader, DamagedFieldsAreRefused) {
  Saved s;
  std::ifstream in(s.file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const struct {
    const char* from;
    const char* to;
  } edits[] = {
      {"\"kind\": \"plain\"", "\"kind\": \"pipe\""},
      {"\"mtime_ns\": ", "\"mtime_ns\": \"x\", \"y\": "},
      {"\"ino\": ", "\"ino\": -"},
      {"\"size\": 5, \"dev\"", "\"size\": 6, \"dev\""},
      {"\"keep_rule\": \"first\"", "\"keep_rule\": \"any\""},
  };
  for (const auto& e : edits) {
    std::string damaged = text;
    const size_t at = damaged.find(e.from);
    ASSERT_NE(at, std::string::npos) << e.from;
    damaged.replace(at, std::string(e.from).size(), e.to);
    cli::OpenedReport r;
    EXPECT_NE(cli::ReadReport(damaged, r).find("damaged"), std::string::npos) << e.to;
  }
}

}  // namespace
