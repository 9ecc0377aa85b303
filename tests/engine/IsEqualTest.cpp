/*
 * Checks the pair comparison and the group finder against one another on real files in a temporary
 * folder, and checks how the size limit is parsed from text. The file tests add records to a
 * Catalogue and then name them by index, in the order they were added. IsEqual takes one pair and
 * freshly read options; FindAll works on the whole catalogue and returns one number per group, the
 * index of its first existing file plus one. ClassOf, FilesInGroups and the rows given by List are
 * read only after FindAll has run.
 */
#include "engine/IsEqual.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "engine/CompareOptions.h"
#include "engine/GroupFinder.h"
#include "tests/engine/CatalogueFixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::engine;
using tspot::test::Catalogue;
using tspot::test::Entry;
using tspot::test::TempDir;

// The same n and seed give the same bytes on every run, so a failure can be repeated. Each byte is
// the low eight bits of one generator draw.
std::string Pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  std::mt19937 rng(seed);
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// Two files of one size, equal or differing in one byte; the pair comparison and the group
// finder (which settles runs its own way: whole small files, head/tail blocks, lockstep)
// must agree.
TEST(IsEqual, ByteDifferencesAtEveryPlace) {
  struct Case {
    size_t size;
    long diffAt;  // -1: equal
  };
  std::vector<Case> cases;
  // For size 1 the three places 0, size / 2 and size - 1 are all byte 0; from 100 up they are
  // three different bytes.
  for (size_t size : {size_t{1}, size_t{100}, size_t{4096}, size_t{4097}, size_t{65536},
                      size_t{65537}, size_t{300000}, size_t{3 << 20}}) {
    cases.push_back({size, -1});
    cases.push_back({size, 0});
    cases.push_back({size, static_cast<long>(size / 2)});
    cases.push_back({size, static_cast<long>(size - 1)});
  }
  TempDir t;
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " diff at " + std::to_string(c.diffAt));
    std::string a = Pattern(c.size, 7), b = a;
    // XOR with a non-zero value changes the byte whatever Pattern put there, so the files are sure
    // to differ.
    if (c.diffAt >= 0) b[static_cast<size_t>(c.diffAt)] ^= 0x5A;
    Catalogue cat;
    cat.Add(Entry(t.write("a.bin", a)));
    cat.Add(Entry(t.write("b.bin", b)));
    const bool equal = c.diffAt < 0;
    EXPECT_EQ(IsEqual(cat.eng, ReadCompareOptions(cat.opts), 0, 1), equal);
    // The answer must not depend on which file of the pair is named first.
    EXPECT_EQ(IsEqual(cat.eng, ReadCompareOptions(cat.opts), 1, 0), equal);
    EXPECT_EQ(cat.FindAll().size(), equal ? 1u : 0u);
    EXPECT_EQ(cat.eng.ClassOf[0] == cat.eng.ClassOf[1], equal);
  }
}

TEST(IsEqual, MbLimitText) {
  EXPECT_EQ(MbLimit("1"), 1048576);
  EXPECT_EQ(MbLimit(" +2"), 2 * 1048576);
  // The product, 2251799812636672, does not fit in 32 bits, so the operand is widened before the
  // multiplication.
  EXPECT_EQ(MbLimit("2147483647"), int64_t{2147483647} * 1048576);
  // -1 stands for no limit. Text with a wrong tail such as "1x" is refused whole, not read as 1,
  // and 2147483648 is one more than the largest value accepted above.
  for (const char* all : {"", "0", "-1", "abc", "1x", " ", "2147483648", "+", "1.5"})
    EXPECT_EQ(MbLimit(all), -1) << all;
}

// "Compare first 1" reads only the first MiB; 0, empty and non-numbers compare everything.
TEST(IsEqual, CompareFirstMebibytes) {
  TempDir t;
  std::string a = Pattern(3 << 20, 3), b = a;
  // The changed byte is at offset 3145727. A limit of 1 MiB stops after offset 1048575 and does
  // not see it; a limit of 3 MiB just reaches it.
  b.back() ^= 1;
  Catalogue cat;
  cat.Add(Entry(t.write("a.bin", a)));
  cat.Add(Entry(t.write("b.bin", b)));
  for (auto [mb, equal] : std::vector<std::pair<std::string, bool>>{
           {"1", true}, {"3", false}, {"0", false}, {"", false}, {"abc", false}, {"-2", false}}) {
    SCOPED_TRACE("Mb '" + mb + "'");
    cat.opts.CompareFirstMib = mb;
    EXPECT_EQ(IsEqual(cat.eng, ReadCompareOptions(cat.opts), 0, 1), equal);
    // One catalogue serves all six rounds, so the totals of the previous FindAll are cleared
    // before the next.
    cat.eng.GroupsRecorded = cat.eng.FilesInGroups = 0;
    EXPECT_EQ(cat.FindAll().size(), equal ? 1u : 0u);
  }
  // A file shorter than the compared range (changed since the scan) is never equal.
  cat.opts.CompareFirstMib = "";
  // The record is not added again and still describes the longer file. The changed last byte is
  // cut off too, so what remains matches the start of a.bin and only the length tells them apart.
  t.write("b.bin", a.substr(0, a.size() - 1));
  EXPECT_FALSE(IsEqual(cat.eng, ReadCompareOptions(cat.opts), 0, 1));
}

// Files of unknown size (-1) are compared to their ends.
TEST(IsEqual, UnknownSizeComparesToTheEnds) {
  TempDir t;
  Catalogue cat;
  for (const char* name : {"a.lnk", "b.lnk", "c.lnk"}) {
    // The third file has the same first 8 bytes and one more, so only reading to the end shows the
    // difference.
    FileRecord f(t.write(name, std::string(name)[0] == 'c' ? "shortcut!" : "shortcut"));
    f.Size = -1;
    f.SetTarget("");
    cat.Add(f);
  }
  EXPECT_TRUE(IsEqual(cat.eng, ReadCompareOptions(cat.opts), 0, 1));
  EXPECT_FALSE(IsEqual(cat.eng, ReadCompareOptions(cat.opts), 0, 2));
  EXPECT_EQ(cat.FindAll(), std::vector<int>{1});
  // Each "shortcut" file holds 8 bytes, and these are counted although both records carry the size
  // -1.
  EXPECT_EQ(cat.Summary(), "1 groups, 2 files, 8 + 8 = 16 bytes");
}

TEST(IsEqual, SameNameLinksAndIdentity) {
  TempDir t;
  const std::string body = "same bytes in every file";
  std::string x = t.write("p/x.txt", body);
  std::string xUpper = t.write("q/X.TXT", body);
  std::string y = t.write("r/y.txt", body);
  std::string lnk = t.write("s/short.lnk", "shortcut file bytes");
  std::string other = t.write("u/x.txt", body);
  // symlink and link create no folders; p and r exist because x.txt and y.txt were written there
  // first.
  ASSERT_EQ(::symlink(x.c_str(), (t / "p/z.txt").c_str()), 0);
  ASSERT_EQ(::link(y.c_str(), (t / "r/hard.txt").c_str()), 0);

  struct Case {
    const char* what;
    FileRecord a, b;
    bool sameName, equal;
  };
  // The shortcut's own name and bytes differ from x.txt, so that row can be equal only through its
  // target u/x.txt. In the last row the names differ with the option on, yet one file under two
  // names is still equal.
  std::vector<Case> cases = {
      {"names equal ignoring case", Entry(x), Entry(xUpper), true, true},
      {"different names", Entry(x), Entry(y), true, false},
      {"different names, option off", Entry(x), Entry(y), false, true},
      {"shortcut compared under its target's name", Entry(lnk, other, kShortcut), Entry(x), true,
       true},
      {"symlink to the file, other name", Entry(t / "p/z.txt", x, kSymlink), Entry(x), true, true},
      {"two names of one file", Entry(y), Entry(t / "r/hard.txt"), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Catalogue cat;
    cat.opts.SameName = c.sameName;
    cat.Add(c.a);
    cat.Add(c.b);
    EXPECT_EQ(IsEqual(cat.eng, ReadCompareOptions(cat.opts), 0, 1), c.equal);
    EXPECT_EQ(cat.FindAll().size(), c.equal ? 1u : 0u);
  }
}

TEST(IsEqual, FileDeletedAfterTheScan) {
  TempDir t;
  Catalogue cat;
  for (const char* name : {"a", "b", "c"}) cat.Add(Entry(t.write(name, "twelve bytes")));
  // Deleted only after its record was added, so entry 0 stays in the catalogue without a file
  // behind it.
  ASSERT_EQ(::unlink((t / "a").c_str()), 0);
  EXPECT_FALSE(IsEqual(cat.eng, ReadCompareOptions(cat.opts), 0, 1));
  EXPECT_FALSE(IsEqual(cat.eng, ReadCompareOptions(cat.opts), 1, 0));
  EXPECT_TRUE(IsEqual(cat.eng, ReadCompareOptions(cat.opts), 1, 2));
  // The group is still found, opened by the first file that exists.
  EXPECT_EQ(cat.FindAll(), std::vector<int>{2});
  EXPECT_EQ(cat.List(0), (std::vector<std::string>{t / "b", t / "c"}));
}

// The group finder against a plain pairwise reference of the same rule, on runs mixing
// equal files, near misses, hard links and symlinks, with and without "Same name".
TEST(IsEqual, GroupFinderMatchesPairwiseRule) {
  struct Shape {
    size_t size;
    int files;
    int contents;  // distinct contents the files are drawn from
  };
  for (Shape shape :
       {Shape{300, 40, 6}, Shape{100000, 24, 5}, Shape{70000, 75, 2}, Shape{66000, 100, 1}}) {
    for (bool sameName : {false, true}) {
      SCOPED_TRACE("size " + std::to_string(shape.size) + (sameName ? " same name" : ""));
      TempDir t;
      std::mt19937 rng(static_cast<unsigned>(shape.size) + sameName);
      std::vector<std::string> bodies;
      std::string base = Pattern(shape.size, 11);
      for (int k = 0; k < shape.contents; ++k) {
        std::string b = base;
        // Content 0 is the base; each other one changes a single byte at its own offset. With size
        // 300 and 6 contents, k = 1, 2 and 5 change bytes 0, 49 and 199.
        if (k > 0)
          b[(shape.size - 1) * static_cast<size_t>(k - 1) / static_cast<size_t>(shape.contents)] ^=
              0x11;
        bodies.push_back(b);
      }
      Catalogue cat;
      cat.opts.SameName = sameName;
      std::vector<std::string> paths;
      for (int k = 0; k < shape.files; ++k) {
        // These names repeat after 21 files: k = 21 gives d0/f0.bin again, which exists, so the
        // file goes to e21/f0.bin. The base name stays the same, which leaves "Same name"
        // something to group.
        std::string name = "d" + std::to_string(k % 7) + "/f" + std::to_string(k % 3) + ".bin";
        std::string p = t / name;
        if (tspot::platform::FileExists(p) || k % 11 == 5) {
          name = "e" + std::to_string(k) + "/f" + std::to_string(k % 3) + ".bin";
          p = t / name;
        }
        // The order of the branches matters where both tests hold: k = 58 becomes a hard link, not
        // a symlink.
        if (k % 9 == 4 && !paths.empty()) {
          t.mkdir("h" + std::to_string(k));
          p = t / ("h" + std::to_string(k) + "/link" + std::to_string(k % 2) + ".bin");
          // k / 2 is below k, so that path is already recorded. It may be a link itself: k = 13
          // takes paths[6], a symlink.
          ASSERT_EQ(::link(paths[static_cast<size_t>(k) / 2].c_str(), p.c_str()), 0);
          cat.Add(Entry(p, {}, kHardLink));
        } else if (k % 13 == 6 && !paths.empty()) {
          t.mkdir("s" + std::to_string(k));
          p = t / ("s" + std::to_string(k) + "/f0.bin");
          ASSERT_EQ(::symlink(paths[0].c_str(), p.c_str()), 0);
          cat.Add(Entry(p, paths[0], kSymlink));
        } else {
          t.write(name, bodies[rng() % bodies.size()]);
          cat.Add(Entry(p));
        }
        // Pushed once for each record added, so paths[i] belongs to entry i; the reference loop
        // below relies on this.
        paths.push_back(p);
      }
      const int n = cat.eng.TotalEntries;
      std::vector<std::vector<int>> want;
      std::vector<bool> grouped(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        if (grouped[static_cast<size_t>(i)] ||
            !tspot::platform::FileExists(paths[static_cast<size_t>(i)]))
          continue;
        // Members join in rising index order, so each wanted group is already sorted and begins
        // with its lowest index.
        std::vector<int> g{i};
        for (int j = i + 1; j < n; ++j)
          if (!grouped[static_cast<size_t>(j)] &&
              IsEqual(cat.eng, ReadCompareOptions(cat.opts), i, j))
            g.push_back(j);
        if (g.size() < 2) continue;
        for (int j : g) grouped[static_cast<size_t>(j)] = true;
        want.push_back(g);
      }
      // Keeps the comparison from passing on too few groups to mean anything.
      ASSERT_GE(want.size(), shape.contents > 1 ? 2u : 1u);
      auto captions = cat.FindAll();
      ASSERT_EQ(captions.size(), want.size());
      int files = 0;
      for (size_t r = 0; r < want.size(); ++r) {
        EXPECT_EQ(captions[r], want[r][0] + 1);
        files += static_cast<int>(want[r].size());
        cat.List(static_cast<int>(r));
        auto listed = cat.equalFiles;
        // The listing may use another order than the reference, so a sorted copy is compared and
        // only membership counts.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, want[r]) << "row " << r;
      }
      EXPECT_EQ(cat.eng.FilesInGroups, files);
    }
  }
}

}  // namespace
