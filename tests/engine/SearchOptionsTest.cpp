// The options that choose what a search looks at: hidden names, size bounds, excluded folders,
// and groups that must span two roots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "engine/FolderExclusion.h"
#include "engine/SizeText.h"
#include "tests/support/TempDir.h"
#include "tests/support/WholeSearch.h"

namespace {

using namespace tspot::engine;
using tspot::test::TempDir;
using tspot::test::WholeSearch;
using Groups = std::vector<std::vector<std::string>>;

// The tree every case searches a part of.
void MakeTree(const TempDir& t) {
  // Hidden files and folders.
  for (const char* p : {"h/a", "h/.b", "h/.d/c", "h/e"}) t.write(p, "hhhh");
  // Sizes on both sides of 1 KiB, and empty files.
  for (const char* p : {"s/p1", "s/p2"}) t.write(p, std::string(1023, 'p'));
  // Exactly 1 KiB, the value the bounds cases use, so that these files show both bounds to be
  // inclusive while the 1023 and 1025 byte pairs fall on either side.
  for (const char* p : {"s/q1", "s/q2"}) t.write(p, std::string(1024, 'q'));
  for (const char* p : {"s/r1", "s/r2"}) t.write(p, std::string(1025, 'r'));
  for (const char* p : {"s/e1", "s/e2"}) t.write(p, "");
  // Folders to exclude.
  for (const char* p : {"x/f", "x/keep/f", "x/node_modules/f", "x/sub/node_modules/f",
                        "x/build-1/f", "x/sub/cache/f"})
    t.write(p, "xxxx");
  // Two roots: copies within one, copies across, one file hard-linked into both, and one
  // hard-linked into both with a copy beside it; a root nested in another.
  for (const char* p : {"A/g1", "A/g2"}) t.write(p, "gggg");
  // Writing B/c also creates folder B, which must exist before the link() calls below.
  for (const char* p : {"A/c", "B/c"}) t.write(p, "cccc");
  t.write("A/l", "llll");
  t.write("A/k", "kkkk");
  t.write("A/k2", "kkkk");
  EXPECT_EQ(::link((t / "A/l").c_str(), (t / "B/l").c_str()), 0);
  // B/k is the same file as A/k, while A/k2 is a separate copy. That group therefore still spans
  // both roots when A/l and B/l, one file under two names, do not.
  EXPECT_EQ(::link((t / "A/k").c_str(), (t / "B/k").c_str()), 0);
  for (const char* p : {"A/q", "A/n/q"}) t.write(p, "qqqq");
}

TEST(SearchOptions, ChooseWhatIsSearched) {
  TempDir t;
  MakeTree(t);
  struct Case {
    const char* name;
    std::vector<std::string> roots;
    std::function<void(SearchOptions&)> set;
    Groups groups;  // relative paths, sorted, groups sorted
  };
  const auto none = [](SearchOptions&) {};
  const std::string abs = t.path() + "/";
  const Case cases[] = {
      {"hidden left out", {"h"}, none, {{"h/a", "h/e"}}},
      {"hidden searched",
       {"h"},
       [](SearchOptions& o) { o.IncludeHidden = true; },
       {{"h/.b", "h/.d/c", "h/a", "h/e"}}},
      {"no bounds", {"s"}, none, {{"s/p1", "s/p2"}, {"s/q1", "s/q2"}, {"s/r1", "s/r2"}}},
      {"min at the limit",
       {"s"},
       [](SearchOptions& o) { o.MinSize = 1024; },
       {{"s/q1", "s/q2"}, {"s/r1", "s/r2"}}},
      {"max at the limit",
       {"s"},
       [](SearchOptions& o) { o.MaxSize = 1024; },
       {{"s/p1", "s/p2"}, {"s/q1", "s/q2"}}},
      {"min and max equal",
       {"s"},
       [](SearchOptions& o) { o.MinSize = o.MaxSize = 1024; },
       {{"s/q1", "s/q2"}}},
      {"empty files follow include empty",
       {"s"},
       [](SearchOptions& o) {
         // The 0-byte files lie below MinSize yet are listed, since IncludeEmpty decides about
         // them apart from the bounds; the 1023-byte pair is dropped.
         o.MinSize = 1024;
         o.IncludeEmpty = true;
       },
       {{"s/e1", "s/e2"}, {"s/q1", "s/q2"}, {"s/r1", "s/r2"}}},
      {"min above max", {"s"}, [](SearchOptions& o) { o.MinSize = 1025, o.MaxSize = 1024; }, {}},
      {"exclude by name at any depth",
       {"x"},
       [](SearchOptions& o) { o.ExcludeFolders = {"node_modules"}; },
       {{"x/build-1/f", "x/f", "x/keep/f", "x/sub/cache/f"}}},
      {"exclude by wildcard",
       {"x"},
       [](SearchOptions& o) {
         // "build*" takes out x/build-1; "nothing" matches no folder here and must leave the other
         // pattern working.
         o.ExcludeFolders = {"build*", "nothing"};
       },
       {{"x/f", "x/keep/f", "x/node_modules/f", "x/sub/cache/f", "x/sub/node_modules/f"}}},
      {"exclude a path",
       {"x"},
       [abs](SearchOptions& o) { o.ExcludeFolders = {abs + "x/sub/cache/"}; },
       {{"x/build-1/f", "x/f", "x/keep/f", "x/node_modules/f", "x/sub/node_modules/f"}}},
      {"exclude a path by wildcard",
       {"x"},
       [](SearchOptions& o) { o.ExcludeFolders = {"*/sub/*"}; },
       {{"x/build-1/f", "x/f", "x/keep/f", "x/node_modules/f"}}},
      {"case counts",
       {"x"},
       [](SearchOptions& o) {
         // Neither spelling matches node_modules or sub byte for byte, so all six files stay.
         o.ExcludeFolders = {"Node_modules", "SUB"};
       },
       {{"x/build-1/f", "x/f", "x/keep/f", "x/node_modules/f", "x/sub/cache/f",
         "x/sub/node_modules/f"}}},
      {"a root is searched though it matches",
       {"x/sub"},
       [](SearchOptions& o) { o.ExcludeFolders = {"sub"}; },
       {{"x/sub/cache/f", "x/sub/node_modules/f"}}},
      {"all groups",
       {"A", "B"},
       none,
       {{"A/c", "B/c"},
        {"A/g1", "A/g2"},
        {"A/k", "A/k2", "B/k"},
        {"A/l", "B/l"},
        {"A/n/q", "A/q"}}},
      {"across two roots",
       {"A", "B"},
       [](SearchOptions& o) { o.AcrossRoots = true; },
       {{"A/c", "B/c"}, {"A/k", "A/k2", "B/k"}}},
      {"across, links not examined",
       {"A", "B"},
       [](SearchOptions& o) {
         // A/g1 and A/g2 drop out for lying in one root, A/l with B/l for being one file. Leaving
         // links unexamined must not change that: the result equals the case before.
         o.AcrossRoots = true;
         o.LeaveLinksUnexamined = true;
       },
       {{"A/c", "B/c"}, {"A/k", "A/k2", "B/k"}}},
      {"across a nested root",
       {"A", "A/n"},
       [](SearchOptions& o) { o.AcrossRoots = true; },
       {{"A/n/q", "A/q"}}},
      {"across one root", {"A"}, [](SearchOptions& o) { o.AcrossRoots = true; }, {}},
  };
  for (const Case& c : cases) {
    // A fresh search for each case keeps options set by one from reaching the next.
    WholeSearch<> s;
    c.set(s.opts);
    std::vector<std::string> roots;
    for (const std::string& r : c.roots) roots.push_back(t / r);
    s.Run(roots);
    Groups got;
    for (std::vector<std::string>& g : s.Groups()) {
      // Cuts off the temporary folder and its slash, leaving paths like "A/c" to compare with the
      // table; this relies on the paths lying under t.
      for (std::string& p : g) p = p.substr(abs.size());
      std::sort(g.begin(), g.end());
      got.push_back(std::move(g));
    }
    // The table is sorted at both levels, so the groups are put in order too, whatever order the
    // search found them in.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.groups) << c.name;
    // The counter must agree too: groups that an option filters out are not counted.
    EXPECT_EQ(s.eng.GroupsRecorded, static_cast<int>(c.groups.size())) << c.name;
  }
}

// Files outside the bounds are not even catalogued: never read, never listed.
TEST(SearchOptions, FilesOutsideTheBoundsAreNotCatalogued) {
  TempDir t;
  t.write("d/small", "1");
  t.write("d/big", std::string(100, 'b'));
  WholeSearch<> s;
  // One byte is just below the minimum and 100 just above the maximum, so each file fails a
  // different bound.
  s.opts.MinSize = 2;
  s.opts.MaxSize = 99;
  s.Run({t / "d"});
  EXPECT_EQ(s.eng.TotalEntries, 0);
}

// Units are powers of 1024 with an optional B or iB: "1.5G" is 3 << 29 = 1,610,612,736. A fraction
// needs digits after the point and a unit, so "1.5" and "1.k" yield no value. At the top,
// "8388607T" still fits, while "8388608T" is 2^23 * 2^40 = 2^63, one more than INT64_MAX, and is
// refused rather than wrapped.
TEST(SizeText, ReadsBytesAndBinaryUnits) {
  const struct {
    const char* text;
    std::optional<int64_t> bytes;
  } cases[] = {
      {"0", 0},
      {"4096", 4096},
      {" 12 ", 12},
      {"10k", 10240},
      {"10K", 10240},
      {"10 KiB", 10240},
      {"5M", 5 << 20},
      {"5MB", 5 << 20},
      {"2G", int64_t{2} << 30},
      {"1T", int64_t{1} << 40},
      {"1.5G", int64_t{3} << 29},
      {"100B", 100},
      {"8388607T", int64_t{8388607} << 40},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"8388608T", std::nullopt},
      {"", std::nullopt},
      {"k", std::nullopt},
      {"-1", std::nullopt},
      {"1.5", std::nullopt},
      {"1.k", std::nullopt},
      {"10x", std::nullopt},
      {"10 kb x", std::nullopt},
      {"1iB", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSizeText(c.text), c.bytes) << c.text;
}

TEST(FolderExclusion, NamesAndPaths) {
  const FolderExclusion x({"node_modules", "tmp*", "/data/keep/", "*/cache/thumb?", ""});
  const struct {
    const char* parent;
    const char* name;
    bool excluded;
  } cases[] = {
      {"/a/", "node_modules", true},   {"/a/b/c/", "node_modules", true},
      {"/a/", "node_modules2", false}, {"/a/", "tmp", true},
      {"/a/", "tmpfiles", true},       {"/a/", "atmp", false},
      {"/data/", "keep", true},        {"/other/data/", "keep", false},
      {"/x/cache/", "thumbs", true},   {"/x/y/cache/", "thumb1", true},
      {"/x/cache/", "thumb", false},   {"/x/", "cache", false},
      {"/a/", "Node_Modules", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(x.Excludes(c.parent, c.name), c.excluded) << c.parent << c.name;
  // An empty text adds no pattern, but "/" does, so this set is not empty.
  EXPECT_TRUE(FolderExclusion(std::vector<std::string>{"", "/"}).empty() == false);
  EXPECT_TRUE(FolderExclusion(std::vector<std::string>{""}).empty());
}

}  // namespace
