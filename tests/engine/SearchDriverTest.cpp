/*
 * Tests the recent-entries list, root handling, the clearing of old results, and the order and
 * targets of catalogue records. The cases with roots build a small tree in a TempDir, run a
 * WholeSearch over it and read the engine's counters and FileList afterwards. The sort, target and
 * compare cases fill FINFO records by hand and touch no files.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/BasicHost.h"
#include "engine/SearchDriver.h"
#include "tests/support/TempDir.h"
#include "tests/support/WholeSearch.h"

namespace {

using namespace tspot::engine;
using tspot::test::TempDir;
using tspot::test::WholeSearch;

TEST(SearchDriver, HistoryKeepsTwentyMostRecentIgnoringCase) {
  std::vector<std::string> h;
  for (int i = 0; i < 21; ++i) UpdateHistory(h, "/dir" + std::to_string(i));
  ASSERT_EQ(h.size(), 20u);
  EXPECT_EQ(h.front(), "/dir20");
  EXPECT_EQ(h.back(), "/dir1");  // /dir0 was pushed out
  // The new spelling replaces "/dir5" and moves to the front, so the count stays at 20.
  UpdateHistory(h, "/DIR5");
  EXPECT_EQ(h.size(), 20u);
  EXPECT_EQ(h.front(), "/DIR5");
  EXPECT_EQ(std::count(h.begin(), h.end(), "/dir5"), 0);
  UpdateHistory(h, "/Ä");
  UpdateHistory(h, "/ä");
  EXPECT_EQ(h.front(), "/ä");
  EXPECT_EQ(std::count(h.begin(), h.end(), "/Ä"), 0);
}

// Each root is one path, whatever it holds: a trailing "/", a ";" inside a name (not the
// folders "music" and "live"), an empty root (skipped).
TEST(SearchDriver, RootsAreScannedAsGivenInOrder) {
  TempDir t;
  t.write("a/x.txt", "1");
  t.write("b/y.txt", "22");
  t.write("music;live/z.txt", "333");
  t.write("music/w.txt", "4444");
  t.write("live/v.txt", "55555");
  WholeSearch<> s;
  const TEngine& eng = s.eng;
  s.Run({t / "a/"});
  ASSERT_EQ(eng.nTotal, 1);
  EXPECT_EQ(eng.FileList[0].Path(), t / "a/x.txt");

  s.Run({t / "music;live", "", t / "b/"});
  ASSERT_EQ(eng.nTotal, 2);
  // y.txt comes first although its root was given last: the list is ordered by size, 2 bytes
  // before 3. The count of 2 also shows that the second Run starts afresh.
  EXPECT_EQ(eng.FileList[0].Path(), t / "b/y.txt");
  EXPECT_EQ(eng.FileList[1].Path(), t / "music;live/z.txt");
}

TEST(SearchDriver, RelativeRootBecomesAbsolute) {
  TempDir t;
  t.write("r/x.txt", "1");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(t.path().c_str()), 0);
  WholeSearch<> s;
  s.Run({"r"});
  // The old folder is restored before the checks on the result, so a failed one does not leave
  // later tests in the temporary folder.
  ASSERT_EQ(::chdir(cwd), 0);
  ASSERT_EQ(s.eng.nTotal, 1);
  EXPECT_EQ(s.eng.FileList[0].Path(), t / "r/x.txt");
}

TEST(SearchDriver, NoRootFindsNothingAndResetClears) {
  TEngine eng;
  BasicHost host(eng);
  // A leftover record is planted so that the empty list below proves a search without roots still
  // clears old results.
  eng.FileList.emplace_back("/x");
  eng.nTotal = 1;
  SearchActionExecute(eng, host);
  EXPECT_TRUE(eng.FileList.empty());
  EXPECT_EQ(host.GroupCount(), 0);
  EXPECT_FALSE(host.searchRunning);

  eng.FileList.emplace_back("/x");
  eng.nTotal = 1;
  eng.nGroups = 3;
  host.total = 1;
  DirectoryChange(eng, host);
  EXPECT_TRUE(eng.FileList.empty());
  EXPECT_EQ(eng.nTotal + eng.nGroups + eng.nCurrent, 0);
  EXPECT_EQ(host.total, 1);  // the Total field keeps its old count
  EXPECT_TRUE(eng.bCancel);
}

TEST(SearchDriver, SortIsStableAndKeepsEveryRecord) {
  TEngine eng;
  // Sizes cycle so that every permutation cycle length occurs; ties keep scan order. Enough
  // records for the runs to be ordered on two threads, and sizes that differ in every byte
  // (past 4 GiB, and -1 before 0).
  const int64_t large[] = {
      int64_t{1} << 40, (int64_t{1} << 40) + 256, int64_t{1} << 32, INT64_MAX, 65535, 65536};
  for (int i = 0; i < 10000; ++i) {
    FINFO f("/p/" + std::to_string(i));
    // Small sizes run from -1 to 11: i = 1 gives 7919 % 13 - 1 = 1, i = 13 gives -1.
    f.Size = i % 11 == 0 ? large[i % 6] : (i * 7919) % 13 - 1;
    // Five shared targets make full ties: records 6 and 201 both have size 11 and target "/t/1",
    // so their order shows stability.
    if (i % 3 == 0) f.SetTarget("/t/" + std::to_string(i % 5));
    eng.FileList.push_back(std::move(f));
  }
  std::vector<FINFO> expected(eng.FileList.begin(), eng.FileList.end());
  std::stable_sort(expected.begin(), expected.end(),
                   [](const FINFO& a, const FINFO& b) { return Compare(a, b) < 0; });
  SortCatalogue(eng);
  ASSERT_EQ(eng.FileList.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(eng.FileList[i].Path(), expected[i].Path());
    EXPECT_EQ(eng.FileList[i].Target(), expected[i].Target());
  }
}

TEST(SearchDriver, TargetIsStoredOnlyWhenItDiffers) {
  FINFO f("/a");
  EXPECT_EQ(f.Target(), "/a");
  // An empty target is a value of its own and must not fall back to the path.
  f.SetTarget("");
  EXPECT_EQ(f.Target(), "");
  f.SetTarget("/a");
  f.SetPath("/b");  // renaming keeps what the entry stands for
  EXPECT_EQ(f.Path(), "/b");
  EXPECT_EQ(f.Target(), "/a");
  FINFO copy = f;
  f.SetTarget("/b");
  EXPECT_EQ(copy.Target(), "/a");
  EXPECT_EQ(f.Target(), "/b");
}

TEST(SearchDriver, CompareOrdersBySizeThenTargetBytes) {
  FINFO a("/p/1"), b("/p/2"), c("/p/3");
  a.Size = 10;
  a.SetTarget("/b");
  b.Size = 10;
  b.SetTarget("/a");
  c.Size = -1;
  c.SetTarget("");
  EXPECT_GT(Compare(a, b), 0);
  EXPECT_LT(Compare(c, b), 0);
  FINFO e1("/p/4"), e2("/p/5");
  e1.Size = e2.Size = 1;
  e1.SetTarget("");
  e2.SetTarget("");
  // Paths take no part: /p/4 and /p/5 differ, yet the records are equal.
  EXPECT_EQ(Compare(e1, e2), 0);
}

}  // namespace
