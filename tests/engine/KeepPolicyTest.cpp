// Which file of a group is kept: keep folders first, then the rule; the pre-selection that
// follows from it.
#include "engine/KeepPolicy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <iostream>

#include "engine/GroupFinder.h"
#include "engine/GroupListing.h"
#include "engine/SearchResult.h"
#include "tests/support/DeepFolder.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::engine;
using tspot::test::ScopedMount;
using tspot::test::TempDir;

FileRecord File(const std::string& path, int64_t mtime, int kind = kPlain) {
  FileRecord f(path);
  f.MTime = mtime;
  f.SetKind(kind);
  f.Size = 1;
  return f;
}

TEST(KeepPolicy, PicksByKeepFolderThenRule) {
  const std::vector<FileRecord> group{
      File("/home/u/b/long-name.jpg", 300), File("/home/u/a.jpg", 100, kSymlink),
      File("/backup/x/a.jpg", 200), File("/home/u/c.jpg", 50), File("/backup2/a.jpg", 10)};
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
  std::vector<const FileRecord*> rows;
  for (const FileRecord& f : group) rows.push_back(&f);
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
  SearchResult eng;
  for (const char* p : {"/data/Copy of a", "/backup/a", "/data/a", "/data/z/a"})
    eng.FileRecords.push_back(File(p, 0));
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

// A keep folder is a folder, whatever path names it or reaches it: the keep folder named
// plainly, with a trailing "/", through a symbolic link, through ".." and a link, and the file
// seen through a bind mount of it all keep real/keep/b; the other copy is never kept. A keep
// folder that does not exist or is a file is refused, by name.
TEST(KeepPolicy, AKeepFolderIsKnownByItsIdentity) {
  TempDir t;
  const std::string kept = t.write("real/keep/b", "same"), other = t.write("real/other/b", "same");
  t.write("archive/keep/b", "same");
  t.mkdir("sub");
  t.mkdir("aview");
  ASSERT_EQ(::symlink("real/keep", (t / "kl").c_str()), 0);
  // Declared after the folder: undone before the folder is removed.
  ScopedMount view(t / "archive/keep", t / "aview", "", "");
  struct Case {
    std::string keep;    // the keep folder as named
    std::string file;    // a file below it, as the search lists it ("" for a refused folder)
    std::string refuse;  // what the refusal says ("" when the folder is accepted)
  };
  std::vector<Case> cases = {
      {t / "real/keep", kept, ""},
      {t / "real/keep/", kept, ""},
      {t / "kl", kept, ""},
      {t / "sub/../kl", kept, ""},
      {t / "missing", "", "keep folder \"" + t / "missing" + "\" does not exist"},
      {t / "real/other/b", "", "keep folder \"" + t / "real/other/b" + "\" is not a folder"},
  };
  if (view.ok())
    cases.push_back({t / "archive/keep", t / "aview/b", ""});
  else
    std::cerr << "bind mount case left out: " << view.why() << "\n";
  for (const Case& c : cases) {
    KeepPolicy p;
    p.keepFolders = {tspot::platform::AbsoluteLexical(c.keep)};
    const std::string refusal = p.Resolve();
    EXPECT_EQ(refusal, c.refuse) << c.keep;
    if (!c.refuse.empty()) continue;
    // Asked twice: the second answer comes from what was remembered of the folders.
    for (int round = 0; round < 2; ++round) {
      EXPECT_TRUE(p.InKeepFolder(c.file)) << c.keep;
      EXPECT_FALSE(p.InKeepFolder(other)) << c.keep;
    }
    EXPECT_TRUE(p.InKeepFolderNow(c.file)) << c.keep;
    EXPECT_FALSE(p.InKeepFolderNow(other)) << c.keep;
    // The kept file of the group is the one in the keep folder, wherever it is listed.
    FileRecord a(other), b(c.file);
    a.SetKind(kPlain);
    b.SetKind(kPlain);
    EXPECT_EQ(p.Pick({&a, &b}), 1) << c.keep;
  }
}

}  // namespace
