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
#include <nlohmann/json.hpp>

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
      // An earlier version's report is read only where each file has what acting on it needs.
      {"{\"groups\": [{\"size\": 1, \"files\": [{\"path\": \"/x\"}]}], \"summary\": {}}",
       "earlier version of tspot and file 1 of group 1 has no \"kind\""},
      {"{\"groups\": [{\"files\": []}], \"summary\": {}}",
       "earlier version of tspot and group 1 has no \"size\""},
      {"{\"format\": \"something else\", \"version\": 1}", "not a saved result of tspot"},
      {"{\"format\": \"tspot report\", \"version\": 2}", "format version 2, and this version"},
      {"{\"format\": \"tspot report\", \"version\": 2}", "saved by a newer version of tspot"},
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

namespace {

// The unversioned report of earlier versions: groups of paths with their kind, target and
// size, nothing that proves a file is still the one compared.
std::string EarlierReport(const std::vector<std::vector<std::string>>& groups, int64_t size) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (size_t g = 0; g < groups.size(); ++g) {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const std::string& p : groups[g])
      files.push_back({{"path", p}, {"kind", "plain"}, {"target", p}});
    list.push_back({{"number", g + 1}, {"size", size}, {"files", files}});
  }
  nlohmann::ordered_json doc = {{"groups", list},
                                {"summary", {{"groups", groups.size()}}},
                                {"unreadable", nlohmann::ordered_json::array()}};
  return doc.dump();
}

// An earlier version's report is read with each file's identity and times as they are now,
// and acted on only by what is proven now: a claim of equal files that are not equal (or no
// longer) is never acted on, while a true one is.
TEST(ReportReader, AnEarlierVersionsReportIsReadAndProvenByWhatTheDiskHoldsNow) {
  TempDir t;
  const std::string a = t.write("a/x", "12345"), b = t.write("b/x", "12345");
  const std::string c = t.write("a/y", "abcde"), d = t.write("b/y", "abcdE");
  const std::string e = t.write("a/z", "zzzzz"), f = t.write("b/z", "zzzzzz");  // now 6 bytes
  cli::OpenedReport r;
  ASSERT_EQ(cli::ReadReport(EarlierReport({{a, b}, {c, d}, {e, f}}, 5), r), "");
  EXPECT_TRUE(r.earlier);
  EXPECT_TRUE(r.result.FromSavedResult);
  EXPECT_EQ(r.result.GroupsRecorded, 3);
  for (const engine::FileRecord& rec : r.result.FileRecords) {
    SCOPED_TRACE(rec.Path());
    EXPECT_EQ(rec.Size, 5);
    auto st = platform::Stat(rec.Path());
    ASSERT_TRUE(st);
    if (rec.Path() == f) {
      EXPECT_FALSE(rec.Id.valid());  // not the size its group claims: no identity to prove
    } else {
      EXPECT_TRUE(platform::IdOf(*st) == rec.Id);
      EXPECT_EQ(platform::CTimeNs(*st), rec.CTime);
    }
  }
  EXPECT_EQ(DeleteAll(r.result), 1);  // two groups could not be acted on
  EXPECT_FALSE(platform::FileExists(b));
  EXPECT_EQ(test::ReadFile(a), "12345");
  EXPECT_EQ(test::ReadFile(c), "abcde");
  EXPECT_EQ(test::ReadFile(d), "abcdE");
  EXPECT_EQ(test::ReadFile(e), "zzzzz");
  EXPECT_EQ(test::ReadFile(f), "zzzzzz");
}

}  // namespace
