#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "engine/GroupFinder.h"
#include "engine/Search.h"
#include "tests/support/DeepFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/WholeSearch.h"

namespace {

using namespace tspot::engine;
using tspot::test::DeepFolder;
using tspot::test::TempDir;
using tspot::test::WholeSearch;

// Each root is one path, whatever it holds: a trailing "/", a ";" inside a name (not the
// folders "music" and "live"), an empty root (skipped).
TEST(WholeSearch, RootsAreScannedAsGivenInOrder) {
  TempDir t;
  t.write("a/x.txt", "1");
  t.write("b/y.txt", "22");
  t.write("music;live/z.txt", "333");
  t.write("music/w.txt", "4444");
  t.write("live/v.txt", "55555");
  WholeSearch<> s;
  const SearchResult& eng = s.eng;
  s.Run({t / "a/"});
  ASSERT_EQ(eng.TotalEntries, 1);
  EXPECT_EQ(eng.FileRecords[0].Path(), t / "a/x.txt");

  s.Run({t / "music;live", "", t / "b/"});
  ASSERT_EQ(eng.TotalEntries, 2);
  EXPECT_EQ(eng.FileRecords[0].Path(), t / "b/y.txt");
  EXPECT_EQ(eng.FileRecords[1].Path(), t / "music;live/z.txt");
}

TEST(WholeSearch, RelativeRootBecomesAbsolute) {
  TempDir t;
  t.write("r/x.txt", "1");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(t.path().c_str()), 0);
  WholeSearch<> s;
  s.Run({"r"});
  ASSERT_EQ(::chdir(cwd), 0);
  ASSERT_EQ(s.eng.TotalEntries, 1);
  EXPECT_EQ(s.eng.FileRecords[0].Path(), t / "r/x.txt");
}

TEST(WholeSearch, NoRootFindsNothing) {
  SearchOptions opts;
  SearchObserver observer;
  for (const std::vector<std::string>& roots :
       {std::vector<std::string>{}, std::vector<std::string>{""}}) {
    const SearchResult eng = Search(opts, observer);
    EXPECT_TRUE(eng.FileRecords.empty());
    EXPECT_EQ(eng.TotalEntries + eng.GroupsRecorded, 0);
    EXPECT_TRUE(eng.GroupStart.empty());
    EXPECT_FALSE(eng.Cancelled);
    opts.Roots = roots;
  }
}

// An observer that records what a search tells, and asks to stop once it has seen `stopAfter`
// groups (never when negative).
class Recorder : public SearchObserver {
 public:
  explicit Recorder(int stopAfter = -1) : stopAfter_(stopAfter) {}
  void Progress(const SearchProgress& p) override { phases.push_back(p.phase); }
  void Folder(const std::string& dir) override { folders.push_back(dir); }
  void GroupFound(const SearchResult& eng, size_t group) override {
    // Delivered in order, complete: the group's entries are there, with its counters.
    EXPECT_EQ(group, groups.size());
    EXPECT_EQ(eng.GroupsRecorded, static_cast<int>(group) + 1);
    std::vector<std::string> paths;
    for (int e : eng.EntriesOfGroup(group))
      paths.push_back(eng.FileRecords[static_cast<size_t>(e)].Path());
    groups.push_back(std::move(paths));
  }
  bool CancelRequested() override {
    return stopAfter_ >= 0 && static_cast<int>(groups.size()) >= stopAfter_;
  }
  std::vector<SearchProgress::Phase> phases;
  std::vector<std::string> folders;
  std::vector<std::vector<std::string>> groups;

 private:
  int stopAfter_;
};

// A search with nothing but options and an observer: the groups come to the observer as they
// are found, and the result holds them with the counters and what could not be read.
TEST(WholeSearch, OptionsInResultOut) {
  TempDir t;
  t.write("a/one", "first");
  t.write("b/one", "first");
  t.write("a/two", "second!");
  t.write("b/two", "second!");
  t.write("c/two", "second!");
  t.write("a/single", "alone");
  DeepFolder deep(t.mkdir("m"));  // a folder whose path is too long to open
  SearchOptions opts;
  opts.Roots = {t.path()};
  Recorder observer;
  const SearchResult eng = Search(opts, observer);
  EXPECT_FALSE(eng.Cancelled);
  EXPECT_EQ(eng.TotalEntries, 6);
  EXPECT_EQ(eng.GroupsRecorded, 2);
  EXPECT_EQ(eng.FilesInGroups, 5);
  EXPECT_EQ(eng.FirstFilesBytes, 5 + 7);
  EXPECT_EQ(eng.FurtherFilesBytes, 5 + 7 * 2);
  EXPECT_EQ(eng.ReclaimableBytes, eng.FurtherFilesBytes);
  EXPECT_EQ(eng.GroupByDigest, (std::vector<char>{0, 0}));
  EXPECT_EQ(eng.PartialLimit, -1);
  ASSERT_EQ(observer.groups.size(), 2u);
  EXPECT_EQ(observer.groups[0], (std::vector<std::string>{t / "a/one", t / "b/one"}));
  EXPECT_EQ(observer.groups[1], (std::vector<std::string>{t / "a/two", t / "b/two", t / "c/two"}));
  for (size_t g = 0; g < 2; ++g) EXPECT_EQ(eng.EntriesOfGroup(g).size(), observer.groups[g].size());
  ASSERT_EQ(eng.Unreadable.size(), 1u);
  EXPECT_EQ(eng.Unreadable[0].path, deep.tooLong());
  EXPECT_EQ(ResultSummary(eng), "2 groups, 5 files, 12 + 19 = 31 bytes, 1 unreadable");
  // Every phase was told, and the idle one last.
  for (auto phase : {SearchProgress::Phase::kScanning, SearchProgress::Phase::kSorting,
                     SearchProgress::Phase::kComparing})
    EXPECT_NE(std::find(observer.phases.begin(), observer.phases.end(), phase),
              observer.phases.end());
  EXPECT_EQ(observer.phases.back(), SearchProgress::Phase::kIdle);
  EXPECT_EQ(observer.folders.front(), t.path() + "/");
}

// A cancel during the comparison keeps the groups found until then, and says it was cancelled.
TEST(WholeSearch, CancelDuringTheComparisonKeepsTheGroupsFound) {
  TempDir t;
  // Many runs of different sizes, each a group of two.
  for (int i = 1; i <= 60; ++i) {
    t.write("a/f" + std::to_string(i), std::string(static_cast<size_t>(i), 'x'));
    t.write("b/f" + std::to_string(i), std::string(static_cast<size_t>(i), 'x'));
  }
  SearchOptions opts;
  opts.Roots = {t.path()};
  Recorder observer(1);
  const SearchResult eng = Search(opts, observer);
  EXPECT_TRUE(eng.Cancelled);
  EXPECT_GE(eng.GroupsRecorded, 1);
  EXPECT_LT(eng.GroupsRecorded, 60);
  EXPECT_EQ(static_cast<size_t>(eng.GroupsRecorded), observer.groups.size());
  EXPECT_EQ(eng.TotalEntries, 120);  // the scan was whole
}

TEST(WholeSearch, SortIsStableAndKeepsEveryRecord) {
  SearchResult eng;
  // Sizes cycle so that every permutation cycle length occurs; ties keep scan order. Enough
  // records for the runs to be ordered on two threads, and sizes that differ in every byte
  // (past 4 GiB, and -1 before 0).
  const int64_t large[] = {
      int64_t{1} << 40, (int64_t{1} << 40) + 256, int64_t{1} << 32, INT64_MAX, 65535, 65536};
  for (int i = 0; i < 10000; ++i) {
    FileRecord f("/p/" + std::to_string(i));
    f.Size = i % 11 == 0 ? large[i % 6] : (i * 7919) % 13 - 1;
    if (i % 3 == 0) f.SetTarget("/t/" + std::to_string(i % 5));
    eng.FileRecords.push_back(std::move(f));
  }
  std::vector<FileRecord> expected(eng.FileRecords.begin(), eng.FileRecords.end());
  std::stable_sort(expected.begin(), expected.end(),
                   [](const FileRecord& a, const FileRecord& b) { return Compare(a, b) < 0; });
  SortCatalogue(eng);
  ASSERT_EQ(eng.FileRecords.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(eng.FileRecords[i].Path(), expected[i].Path());
    EXPECT_EQ(eng.FileRecords[i].Target(), expected[i].Target());
  }
}

TEST(WholeSearch, TargetIsStoredOnlyWhenItDiffers) {
  FileRecord f("/a");
  EXPECT_EQ(f.Target(), "/a");
  f.SetTarget("");
  EXPECT_EQ(f.Target(), "");
  f.SetTarget("/a");
  f.SetPath("/b");  // renaming keeps what the entry stands for
  EXPECT_EQ(f.Path(), "/b");
  EXPECT_EQ(f.Target(), "/a");
  FileRecord copy = f;
  f.SetTarget("/b");
  EXPECT_EQ(copy.Target(), "/a");
  EXPECT_EQ(f.Target(), "/b");
}

TEST(WholeSearch, CompareOrdersBySizeThenTargetBytes) {
  FileRecord a("/p/1"), b("/p/2"), c("/p/3");
  a.Size = 10;
  a.SetTarget("/b");
  b.Size = 10;
  b.SetTarget("/a");
  c.Size = -1;
  c.SetTarget("");
  EXPECT_GT(Compare(a, b), 0);
  EXPECT_LT(Compare(c, b), 0);
  FileRecord e1("/p/4"), e2("/p/5");
  e1.Size = e2.Size = 1;
  e1.SetTarget("");
  e2.SetTarget("");
  EXPECT_EQ(Compare(e1, e2), 0);
}

}  // namespace
