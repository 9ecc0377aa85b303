// Duplicate folders found from a whole search over real trees: equal trees at two depths, one
// byte differing, an extra empty folder, an extra file, links, and the topmost rule.
#include "engine/FolderGroups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/WholeSearch.h"

namespace {

using tspot::engine::FolderGroups;
using tspot::test::TempDir;
using tspot::test::WholeSearch;

// A tree of a few folders and files under `dir` of `t`.
void Photos(const TempDir& t, const std::string& dir) {
  t.write(dir + "/a.txt", "alpha contents");
  t.write(dir + "/x/b.txt", "bravo contents");
  t.write(dir + "/x/c.txt", "charlie contents");
  t.write(dir + "/y/d.txt", "delta contents, longer");
}

struct Found {
  FolderGroups found;
  std::string root;

  // Each group's folders relative to the root.
  std::vector<std::vector<std::string>> Groups() const {
    std::vector<std::vector<std::string>> groups;
    for (const auto& g : found.groups) {
      std::vector<std::string> rel;
      for (const std::string& f : g.folders) rel.push_back(f.substr(root.size() + 1));
      groups.push_back(rel);
    }
    return groups;
  }
  std::vector<std::pair<std::string, std::string>> Contained() const {
    std::vector<std::pair<std::string, std::string>> list;
    for (const auto& c : found.contained)
      list.emplace_back(c.folder.substr(root.size() + 1), c.in.substr(root.size() + 1));
    return list;
  }
};

// Searches `t` as the console does by default (links not examined), with `set` changing the
// options, and finds its duplicate folders.
Found Search(const TempDir& t,
             const std::function<void(tspot::engine::SearchOptions&)>& set = nullptr) {
  WholeSearch<> s;
  s.opts.LeaveLinksUnexamined = true;
  if (set) set(s.opts);
  s.Run({t.path()});
  return {tspot::engine::FindFolderGroups(s.eng, s.opts), t.path()};
}

using Groups = std::vector<std::vector<std::string>>;
using Contained = std::vector<std::pair<std::string, std::string>>;

TEST(FolderGroups, EqualTreesAtTwoDepthsAreOneTopmostGroup) {
  TempDir t;
  Photos(t, "A");
  Photos(t, "deep/er/B");
  t.write("deep/other.txt", "not in A");
  const Found f = Search(t);
  ASSERT_TRUE(f.found.complete);
  // A/x and B/x, A/y and B/y are equal too, but their parents' group tells them.
  EXPECT_EQ(f.Groups(), (Groups{{"A/", "deep/er/B/"}}));
  ASSERT_EQ(f.found.groups.size(), 1u);
  EXPECT_EQ(f.found.groups[0].files, 4);
  EXPECT_EQ(f.found.groups[0].bytes, 14 + 14 + 16 + 22);
  EXPECT_TRUE(f.Contained().empty());
}

TEST(FolderGroups, OneByteDifferingSplitsTheTree) {
  TempDir t;
  Photos(t, "A");
  Photos(t, "B");
  t.write("B/x/c.txt", "charlie contentz");  // same size, last byte differs
  const Found f = Search(t);
  // Only the folders that are still equal, each group topmost.
  EXPECT_EQ(f.Groups(), (Groups{{"A/y/", "B/y/"}}));
  EXPECT_TRUE(f.Contained().empty());
}

TEST(FolderGroups, NamesCountAsMuchAsContents) {
  TempDir t;
  Photos(t, "A");
  Photos(t, "B");
  ASSERT_EQ(::rename((t / "B/x/c.txt").c_str(), (t / "B/x/C.txt").c_str()), 0);
  const Found f = Search(t);
  EXPECT_EQ(f.Groups(), (Groups{{"A/y/", "B/y/"}}));
  // B's files are all in A (and A's in B), laid out under another name.
  EXPECT_EQ(f.Contained(), (Contained{{"A/", "B/"}, {"B/", "A/"}}));
}

// An extra empty folder counts only where empty files and folders are searched.
TEST(FolderGroups, AnExtraEmptyFolderCountsWithIncludeEmpty) {
  struct Case {
    bool includeEmpty;
    Groups groups;
  };
  const Case cases[] = {
      {false, {{"A/", "B/"}}},
      {true, {{"A/x/", "B/x/"}, {"A/y/", "B/y/"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.includeEmpty);
    TempDir t;
    Photos(t, "A");
    Photos(t, "B");
    t.mkdir("B/empty/inner");
    const Found f = Search(t, [&](auto& o) { o.IncludeEmpty = c.includeEmpty; });
    EXPECT_EQ(f.Groups(), c.groups);
  }
}

TEST(FolderGroups, AnExtraFileMakesAContainedFolder) {
  TempDir t;
  Photos(t, "A");
  Photos(t, "B");
  t.write("B/y/extra.txt", "only in B");
  const Found f = Search(t);
  EXPECT_EQ(f.Groups(), (Groups{{"A/x/", "B/x/"}}));
  // Every file of A has a copy in B; B holds one more.
  EXPECT_EQ(f.Contained(), (Contained{{"A/", "B/"}}));
}

TEST(FolderGroups, ContainedInAnotherLayoutTopmostOnly) {
  TempDir t;
  t.write("X/one.txt", "first file");
  t.write("X/sub/two.txt", "second file");
  t.write("Y/2024/one-copy.txt", "first file");
  t.write("Y/2025/deeper/two.txt", "second file");
  t.write("Y/2025/three.txt", "third file");
  const Found f = Search(t);
  EXPECT_EQ(f.Groups(), (Groups{{"X/sub/", "Y/2025/deeper/"}}));
  // X/sub is in Y too, but X is named for it; Y/2024 is in X. Largest first.
  EXPECT_EQ(f.Contained(), (Contained{{"X/", "Y/"}, {"Y/2024/", "X/"}}));
}

// Links, as the search's options say: not examined, a symbolic link is no part of a tree;
// examined, it equals only a link to equal contents.
TEST(FolderGroups, LinksAsTheOptionsSay) {
  struct Case {
    const char* name;
    bool checkLinks;
    bool plainInB;  // B holds a plain copy where A holds a link
    Groups groups;
  };
  const Case cases[] = {
      {"links unexamined", false, false, {{"A/", "B/"}}},
      {"links examined", true, false, {{"A/", "B/"}}},
      {"link against a copy, unexamined", false, true, {{"A/x/", "B/x/"}, {"A/y/", "B/y/"}}},
      {"link against a copy, examined", true, true, {{"A/x/", "B/x/"}, {"A/y/", "B/y/"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    Photos(t, "A");
    Photos(t, "B");
    ASSERT_EQ(::symlink("a.txt", (t / "A/link.txt").c_str()), 0);
    if (c.plainInB)
      t.write("B/link.txt", "alpha contents");
    else
      ASSERT_EQ(::symlink("a.txt", (t / "B/link.txt").c_str()), 0);
    const Found f = Search(t, [&](auto& o) { o.LeaveLinksUnexamined = !c.checkLinks; });
    EXPECT_EQ(f.Groups(), c.groups);
  }
}

TEST(FolderGroups, HardLinksBetweenTreesAreEqualFiles) {
  TempDir t;
  Photos(t, "A");
  t.mkdir("B/x");
  t.mkdir("B/y");
  for (const char* f : {"a.txt", "x/b.txt", "x/c.txt", "y/d.txt"})
    ASSERT_EQ(::link((t / "A/" + f).c_str(), (t / "B/" + f).c_str()), 0);
  const Found f = Search(t);
  EXPECT_EQ(f.Groups(), (Groups{{"A/", "B/"}}));
}

TEST(FolderGroups, TopmostRuleKeepsEqualSiblingsAndNewMembers) {
  TempDir t;
  Photos(t, "A");
  Photos(t, "B");
  // Two equal siblings inside each of two equal folders: one group of four, which the equal
  // parents alone do not tell.
  Photos(t, "P/s1");
  Photos(t, "P/s2");
  t.write("P/own.txt", "P's own");
  Photos(t, "Q/s1");
  Photos(t, "Q/s2");
  t.write("Q/own.txt", "P's own");
  // A third folder equal to A/x beside another tree: the group of A/x is more than A's.
  t.write("C/x/b.txt", "bravo contents");
  t.write("C/x/c.txt", "charlie contents");
  t.write("C/z.txt", "not elsewhere");
  const Found f = Search(t);
  // The subfolders of P/s1... are equal to A, so A, B and those four are one group.
  EXPECT_EQ(f.Groups(),
            (Groups{{"P/", "Q/"},
                    {"A/", "B/", "P/s1/", "P/s2/", "Q/s1/", "Q/s2/"},
                    {"A/x/", "B/x/", "C/x/", "P/s1/x/", "P/s2/x/", "Q/s1/x/", "Q/s2/x/"}}));
}

TEST(FolderGroups, RootsThemselvesAndUnreadableFolders) {
  TempDir a, b;
  Photos(a, "tree");
  Photos(b, "tree");
  WholeSearch<> s;
  s.opts.LeaveLinksUnexamined = true;
  s.Run({a.path(), b.path()});
  FolderGroups found = tspot::engine::FindFolderGroups(s.eng, s.opts);
  ASSERT_EQ(found.groups.size(), 1u);
  std::vector<std::string> roots{a.path() + "/", b.path() + "/"};
  std::sort(roots.begin(), roots.end());
  EXPECT_EQ(found.groups[0].folders, roots);

  // A folder that could not be read in full is equal to nothing, nor is any folder above it
  // (told as the walk tells it: root may read any folder, so the problem is set here).
  s.eng.Unreadable.push_back({b / "tree/x/locked", "Permission denied"});
  found = tspot::engine::FindFolderGroups(s.eng, s.opts);
  ASSERT_EQ(found.groups.size(), 1u);
  std::vector<std::string> ys{a.path() + "/tree/y/", b.path() + "/tree/y/"};
  std::sort(ys.begin(), ys.end());
  EXPECT_EQ(found.groups[0].folders, ys);
}

}  // namespace
