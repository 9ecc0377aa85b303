#include "engine/GroupFinder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "tests/engine/CatalogueFixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::engine;
using tspot::test::Catalogue;
using tspot::test::Entry;
using tspot::test::TempDir;

// Sorted catalogue 0: 5 A, 1: 5 B, 2: 5 A, 3: 5 B, 4..6: 7 C. Every group is found, the
// one of entries 1 and 3 included.
TEST(GroupFinder, WorkedExample) {
  TempDir t;
  Catalogue cat;
  const char* bodies[] = {"AAAAA", "BBBBB", "AAAAA", "BBBBB", "CCCCCCC", "CCCCCCC", "CCCCCCC"};
  for (int k = 0; k < 7; ++k) cat.Add(Entry(t.write("f" + std::to_string(k), bodies[k])));
  EXPECT_EQ(cat.FindAll(), (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(cat.eng.GroupsRecorded, 3);
  EXPECT_EQ(cat.eng.FilesInGroups, 7);
  EXPECT_EQ(cat.eng.FirstFilesBytes, 17);
  EXPECT_EQ(cat.eng.FurtherFilesBytes, 24);
  EXPECT_EQ(cat.Summary(), "3 groups, 7 files, 17 + 24 = 41 bytes");
  EXPECT_EQ(cat.eng.GroupOf, (std::vector<int>{0, 1, 0, 1, 2, 2, 2}));
  // Every run was walked to its end.
  EXPECT_TRUE(cat.found);
  EXPECT_FALSE(cat.eng.Cancelled);

  EXPECT_EQ(cat.List(2), (std::vector<std::string>{t / "f4", t / "f5", t / "f6"}));
  EXPECT_EQ(cat.listing.next, 7);  // one past the last member
  EXPECT_EQ(cat.List(1), (std::vector<std::string>{t / "f1", t / "f3"}));
  EXPECT_EQ(cat.listing.next, 4);
}

TEST(GroupFinder, NoEqualSizesNoRowsNoText) {
  TempDir t;
  Catalogue cat;
  cat.Add(Entry(t.write("a", "1")));
  cat.Add(Entry(t.write("b", "22")));
  EXPECT_TRUE(cat.FindAll().empty());
  EXPECT_EQ(cat.Summary(), "");
}

TEST(GroupFinder, PreSelectionOfLikelyCopies) {
  struct Case {
    std::vector<std::string> names;  // in sorted order
    std::vector<bool> selected;
  };
  std::vector<Case> cases = {
      {{"Copy of report.txt", "report - copy.txt", "report.txt"}, {true, true, false}},
      {{"a.txt", "b.txt", "c.txt"}, {false, false, true}},
      {{"report - Copy.txt", "report.txt"}, {false, true}},  // case-sensitive
      {{"Copia de foto.jpg", "foto - copia.jpg", "foto.jpg"}, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    TempDir t;
    Catalogue cat;
    for (const auto& name : c.names) cat.Add(Entry(t.write(name, "equal contents")));
    ASSERT_EQ(cat.FindAll().size(), 1u);
    cat.List(0);
    EXPECT_EQ(cat.equalSelected, c.selected);
  }
  // The whole path counts: the file in the copied folder is the copy.
  TempDir t;
  Catalogue cat;
  cat.Add(Entry(t.write("Copy of photos/a.jpg", "x")));
  cat.Add(Entry(t.write("photos/a.jpg", "x")));
  cat.FindAll();
  cat.List(0);
  EXPECT_EQ(cat.equalSelected, (std::vector<bool>{true, false}));
}

// The listing trusts what the search proved while a file's identity, size and mtime are those
// the scan recorded, and reads it again once they are not.
TEST(GroupFinder, ListingReusesTheSearchUntilAFileChanges) {
  TempDir t;
  Catalogue cat;
  // Over 1 MiB: more than one read of each file when compared again.
  const std::string body((size_t{2} << 20) + 1, 'c');
  std::string a = t.write("a", body), b = t.write("b", body);
  cat.Add(Entry(a));
  cat.Add(Entry(b));
  ASSERT_EQ(cat.FindAll().size(), 1u);
  struct stat before;
  ASSERT_EQ(::stat(b.c_str(), &before), 0);
  std::string changed = body;
  changed.back() = 'C';
  t.write("b", changed);  // same size; put the recorded mtime back
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, b.c_str(), times, 0), 0);
  EXPECT_EQ(cat.List(0).size(), 2u);  // not read again
  times[1].tv_sec += 10;
  ASSERT_EQ(::utimensat(AT_FDCWD, b.c_str(), times, 0), 0);
  cat.List(0);
  EXPECT_TRUE(cat.equalFiles.empty());  // read again: no longer equal
  EXPECT_EQ(cat.listing.next, 0);       // nothing found: no next start
  EXPECT_FALSE(cat.listing.stopped);
}

TEST(GroupFinder, ListingMovesOnWhenTheAnchorIsGone) {
  TempDir t;
  Catalogue cat;
  cat.Add(Entry(t.write("a1", "aaaa")));
  cat.Add(Entry(t.write("a2", "aaaa")));
  cat.Add(Entry(t.write("b1", "bbbbbb")));
  cat.Add(Entry(t.write("b2", "bbbbbb")));
  ASSERT_EQ(cat.FindAll(), (std::vector<int>{1, 3}));
  ASSERT_EQ(::unlink((t / "a1").c_str()), 0);
  EXPECT_EQ(cat.List(0), (std::vector<std::string>{t / "b1", t / "b2"}));
  ASSERT_EQ(::unlink((t / "b1").c_str()), 0);
  EXPECT_TRUE(cat.List(0).empty());
  EXPECT_EQ(cat.listing.next, 0);
  EXPECT_FALSE(cat.listing.stopped);
}

// A listing asked to stop lists nothing and says so; the next one lists its group in full.
TEST(GroupFinder, StoppedListingListsNothing) {
  TempDir t;
  Catalogue cat;
  cat.Add(Entry(t.write("a1", "aaaa")));
  cat.Add(Entry(t.write("a2", "aaaa")));
  cat.Add(Entry(t.write("b1", "bbbbbb")));
  cat.Add(Entry(t.write("b2", "bbbbbb")));
  ASSERT_EQ(cat.FindAll().size(), 2u);
  std::atomic<bool> stop{true};
  EXPECT_TRUE(cat.List(0, &stop).empty());
  EXPECT_TRUE(cat.listing.stopped);
  cat.List(1);
  EXPECT_EQ(cat.equalFiles, (std::vector<int>{2, 3}));
  EXPECT_FALSE(cat.listing.stopped);
}

// A listing that must read files again (they changed since the search) stops when asked,
// with nothing listed; unasked, it lists the group.
TEST(GroupFinder, StopEndsAListingThatReadsAgain) {
  TempDir t;
  Catalogue cat;
  for (int i = 0; i < 6; ++i) cat.Add(Entry(t.write("f" + std::to_string(i), "same")));
  ASSERT_EQ(cat.FindAll().size(), 1u);
  for (int i = 0; i < 6; ++i) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000 + i, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (t / ("f" + std::to_string(i))).c_str(), times, 0), 0);
  }
  std::atomic<bool> stop{true};
  EXPECT_TRUE(cat.List(0, &stop).empty());
  EXPECT_TRUE(cat.listing.stopped);
  EXPECT_EQ(cat.List(0).size(), 6u);
}

TEST(GroupFinder, EveryTwinReportedOnce) {
  TempDir t;
  Catalogue cat;
  for (int k = 0; k < 7; ++k) cat.Add(Entry(t.write("pad" + std::to_string(k), std::to_string(k))));
  for (const char* name : {"x", "y", "z"}) cat.Add(Entry(t.write(name, "hundred")));
  EXPECT_EQ(cat.FindAll(), std::vector<int>{8});
  EXPECT_EQ(cat.eng.FilesInGroups, 3);
  EXPECT_EQ(cat.List(0).size(), 3u);
}

// "Compare first" that cut a group is kept for the actions and told on the summary line; one
// that cut nothing leaves the result whole.
TEST(GroupFinder, ComparedRangeOfTheGroups) {
  TempDir t;
  const std::string head(1048576, 'h');
  const struct {
    const char* mb;
    int64_t partial;
    const char* note;
  } cases[] = {{"", -1, ""}, {"2", -1, ""}, {"1", 1048576, " (compared the first 1 MiB only)"}};
  for (const auto& c : cases) {
    Catalogue cat;
    cat.opts.CompareFirstMib = c.mb;
    cat.Add(Entry(t.write("a", head + "late-1")));
    cat.Add(Entry(t.write("b", head + "late-2")));
    EXPECT_EQ(cat.FindAll().size(), c.partial >= 0 ? 1u : 0u) << c.mb;
    EXPECT_EQ(cat.eng.PartialLimit, c.partial) << c.mb;
    if (c.partial >= 0) {
      EXPECT_EQ(cat.Summary(), "1 groups, 2 files, 1 + 1 = 2 MiB" + std::string(c.note));
      cat.eng.PartialLimit = -1;  // a listing under the same limit says the same
      EXPECT_EQ(cat.List(0).size(), 2u);
      EXPECT_EQ(cat.eng.PartialLimit, c.partial);
    }
  }
}

}  // namespace
