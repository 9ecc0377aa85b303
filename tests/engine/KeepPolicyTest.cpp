// Which file of a group is kept: keep folders first, then the rule; the pre-selection that
// follows from it.
#include "engine/KeepPolicy.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GroupFinder.h"

namespace {

using namespace tspot::engine;

FINFO File(const std::string& path, int64_t mtime, int kind = kPlain) {
  FINFO f(path);
  f.MTime = mtime;
  f.SetKind(kind);
  f.Size = 1;
  return f;
}

TEST(KeepPolicy, PicksByKeepFolderThenRule) {
  const std::vector<FINFO> group{File("/home/u/b/long-name.jpg", 300),
                                 File("/home/u/a.jpg", 100, kSymlink), File("/backup/x/a.jpg", 200),
                                 File("/home/u/c.jpg", 50), File("/backup2/a.jpg", 10)};
  struct Case {
    std::vector<std::string> keep;
    KeepRule rule;
    int kept;
  };
  const Case cases[] = {
      {{}, KeepRule::First, 0},         // the first real file (the link is passed over)
      {{}, KeepRule::Oldest, 4},        // mtime 10
      {{}, KeepRule::Newest, 0},        // mtime 300
      {{}, KeepRule::ShortestPath, 3},  // "/home/u/c.jpg" (the shorter link is not a file)
      {{}, KeepRule::LongestPath, 0},
      {{"/backup"}, KeepRule::First, 2},  // "/backup2" is not below "/backup"
      {{"/backup/"}, KeepRule::Newest, 2},
      {{"/backup", "/backup2"}, KeepRule::Oldest, 4},
      {{"/nowhere"}, KeepRule::Oldest, 4},
  };
  std::vector<const FINFO*> rows;
  for (const FINFO& f : group) rows.push_back(&f);
  for (const Case& c : cases) {
    KeepPolicy p{c.keep, c.rule};
    EXPECT_EQ(p.Pick(rows), c.kept) << KeepRuleName(c.rule) << " " << c.keep.size();
  }
  // Rows left out (selected ones, for an action) and a group of links alone.
  rows[0] = nullptr;
  EXPECT_EQ((KeepPolicy{{}, KeepRule::First}).Pick(rows), 2);
  EXPECT_EQ((KeepPolicy{}).Pick({rows[1]}), -1);
}

TEST(KeepPolicy, RuleNames) {
  for (KeepRule r : {KeepRule::First, KeepRule::Oldest, KeepRule::Newest, KeepRule::ShortestPath,
                     KeepRule::LongestPath}) {
    KeepRule back = KeepRule::First;
    EXPECT_TRUE(ParseKeepRule(KeepRuleName(r), back));
    EXPECT_EQ(back, r);
  }
  KeepRule r;
  EXPECT_FALSE(ParseKeepRule("Oldest", r));
  EXPECT_FALSE(ParseKeepRule("", r));
}

TEST(KeepPolicy, PreSelectionFollowsThePolicy) {
  TEngine eng;
  for (const char* p : {"/data/Copy of a", "/backup/a", "/data/a", "/data/z/a"})
    eng.FileList.push_back(File(p, 0));
  const std::vector<int> order{0, 1, 2, 3};
  // By default: the rows that look like copies.
  EXPECT_EQ(PreSelect(eng, order), (std::vector<bool>{true, false, false, false}));
  // A keep folder: everything but its file, which is kept.
  eng.Keep.keepFolders = {"/backup"};
  EXPECT_EQ(PreSelect(eng, order), (std::vector<bool>{true, false, true, true}));
  // A rule alone: everything but the file it keeps.
  eng.Keep = {{}, KeepRule::LongestPath};
  EXPECT_EQ(PreSelect(eng, order), (std::vector<bool>{false, true, true, true}));
}

}  // namespace
