// Marks across the groups of a real search: the rules, the counts of files and of the bytes a
// deletion would free, invert and clear; and the pre-selection that passes over hard links of
// the kept file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "actions/Marks.h"
#include "engine/GroupListing.h"
#include "tests/support/ListedSearch.h"
#include "tests/support/TempDir.h"

namespace {

using tspot::actions::Marks;
using tspot::test::ListedSearch;
using tspot::test::TempDir;
using Paths = std::set<std::string>;

// Three groups: "one" (three copies), "two" (a copy and a hard link of the first), "three".
struct Tree {
  TempDir t;
  ListedSearch search;
  Tree() {
    t.write("a/one", "first group");
    t.write("b/one", "first group");
    t.write("c/one copy", "first group");
    t.write("a/two", "second group!");
    t.write("b/two", "second group!");
    ::link((t / "a/two").c_str(), (t / "b/two-hard").c_str());
    t.write("a/three", "third");
    t.write("b/three", "third");
    t.write("a/alone", "unique");
    search.Run({t.path()});
  }
  const tspot::engine::SearchResult& eng() const { return search.eng; }
  int Entry(const std::string& rel) const {
    const auto& list = search.eng.FileRecords;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].Path() == t / rel) return static_cast<int>(i);
    ADD_FAILURE() << "no entry " << rel;
    return -1;
  }
  Paths Marked(const Marks& m) const {
    Paths out;
    for (int e : m.Entries())
      out.insert(search.eng.FileRecords[static_cast<size_t>(e)].Path().substr(t.path().size() + 1));
    return out;
  }
};

TEST(Marks, AllButTheKeptFileLeavesItsHardLinksUnmarked) {
  Tree tree;
  ASSERT_EQ(tree.eng().GroupStart.size(), 3u);
  Marks m;
  m.MarkAllButKept(tree.eng());
  EXPECT_EQ(tree.Marked(m), (Paths{"b/one", "c/one copy", "b/two", "b/three"}));
  const Marks::Counts c = m.Count(tree.eng());
  EXPECT_EQ(c.files, 4);
  EXPECT_EQ(c.bytes, 2 * 11 + 13 + 5);
}

TEST(Marks, CountsFreeOnlyFilesNoUnmarkedNameKeeps) {
  const struct {
    std::vector<const char*> marked;
    int files;
    int64_t bytes;
  } cases[] = {
      {{"b/two-hard"}, 1, 0},            // a name of a file that another name keeps
      {{"a/two", "b/two-hard"}, 2, 13},  // both names: the file goes
      {{"a/three", "b/three"}, 2, 0},    // the whole group: refused, frees nothing
      {{"b/one", "c/one copy"}, 2, 22}, {{}, 0, 0},
  };
  Tree tree;
  for (const auto& c : cases) {
    Marks m;
    for (const char* p : c.marked) m.Set(tree.Entry(p), true);
    const Marks::Counts n = m.Count(tree.eng());
    EXPECT_EQ(n.files, c.files) << c.marked.size();
    EXPECT_EQ(n.bytes, c.bytes) << (c.marked.empty() ? "" : c.marked[0]);
  }
}

TEST(Marks, UnderAFolderAndMatching) {
  Tree tree;
  Marks m;
  EXPECT_EQ(m.MarkUnder(tree.eng(), tree.t / "b/"), 4);
  EXPECT_EQ(tree.Marked(m), (Paths{"b/one", "b/two", "b/two-hard", "b/three"}));
  // A file's name is no folder; a folder's name that only starts another does not hold it.
  Marks none;
  EXPECT_EQ(none.MarkUnder(tree.eng(), tree.t / "b/on"), 0);
  EXPECT_EQ(none.MarkUnder(tree.eng(), tree.t.path() + "/a/alone"), 0);

  Marks byText;
  EXPECT_EQ(byText.MarkMatching(tree.eng(), "copy"), 1);
  EXPECT_EQ(byText.MarkMatching(tree.eng(), "t*"), 5);  // two (x2), two-hard, three (x2)
  EXPECT_EQ(tree.Marked(byText),
            (Paths{"c/one copy", "a/two", "b/two", "b/two-hard", "a/three", "b/three"}));

  const struct {
    const char* pattern;
    const char* path;
    bool match;
  } patterns[] = {
      {"one", "/x/a/one", true}, {"*.txt", "/x/a.txt", true}, {"*.txt", "/x.txt/a", false},
      {"?ne", "/x/one", true},   {"a/*", "/x/a/one", false},  {"*/a/*", "/x/a/one", true},
      {"", "/x/a/one", false},   {"ONE", "/x/a/one", false},  {"/x/a", "/x/a/one", true},
  };
  for (const auto& p : patterns)
    EXPECT_EQ(Marks::Matches(p.pattern, p.path), p.match) << p.pattern << " " << p.path;
}

TEST(Marks, InvertNeverLeavesAGroupWithoutAKeptFileAndClearEmpties) {
  Tree tree;
  Marks m;
  m.Set(tree.Entry("b/one"), true);
  m.Set(tree.Entry("a/three"), true);
  m.Set(tree.Entry("b/three"), true);
  const std::vector<int> left = m.Invert(tree.eng());
  // "two" held no mark: inverting would mark all of it, so it stays as it was.
  ASSERT_EQ(left.size(), 1u);
  const auto& groupOf = tree.eng().GroupOf;
  EXPECT_EQ(groupOf[static_cast<size_t>(left[0])],
            groupOf[static_cast<size_t>(tree.Entry("a/two"))]);
  EXPECT_EQ(tree.Marked(m), (Paths{"a/one", "c/one copy"}));
  m.Clear();
  EXPECT_TRUE(m.Empty());
  EXPECT_EQ(m.Count(tree.eng()).files, 0);
}

TEST(Marks, PreSelectionPassesOverAHardLinkOfTheKeptFile) {
  Tree tree;
  // Listed by path: a/two (kept), b/two, b/two-hard. The last row is a name of the kept file:
  // deleting it frees nothing, so b/two is the one selected.
  const std::vector<int> order = {tree.Entry("a/two"), tree.Entry("b/two"),
                                  tree.Entry("b/two-hard")};
  EXPECT_EQ(tspot::engine::PreSelect(tree.eng(), order), (std::vector<bool>{false, true, false}));
  // Only the kept file and its hard link: nothing frees space, nothing is selected.
  const std::vector<int> pair = {tree.Entry("a/two"), tree.Entry("b/two-hard")};
  EXPECT_EQ(tspot::engine::PreSelect(tree.eng(), pair), (std::vector<bool>{false, false}));
  // With a keep rule too.
  tspot::engine::SearchResult& eng = tree.search.eng;
  eng.Keep.rule = tspot::engine::KeepRule::ShortestPath;
  EXPECT_EQ(tspot::engine::PreSelect(eng, order), (std::vector<bool>{false, true, false}));
}

}  // namespace
