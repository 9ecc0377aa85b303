// Runs on the marked files of a real search: each mode acts once over every group, proving
// each file against its group's unmarked kept file; a file edited since the search and a group
// marked whole are refused and named; a move keeps paths relative to the search root, never
// overwrites, and is undone from the journal; the result's groups follow the files gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "actions/CloneAction.h"
#include "actions/DryRun.h"
#include "actions/FoundGroups.h"
#include "actions/Journal.h"
#include "actions/LinkNames.h"
#include "actions/ListActionHost.h"
#include "actions/MarkedRun.h"
#include "actions/Marks.h"
#include "actions/MoveAction.h"
#include "actions/Ops.h"
#include "actions/Undo.h"
#include "engine/GroupFinder.h"
#include "tests/actions/Fixture.h"
#include "tests/support/ListedSearch.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::actions;
using tspot::test::DiskDir;
using tspot::test::Exists;
using tspot::test::Inode;
using tspot::test::LinkText;
using tspot::test::ListedSearch;
using tspot::test::ReadFile;
using tspot::test::TempDir;

// Holds a finished search over three groups: "one" (three copies of 11 bytes), "two" (two of 13)
// and "three" (two of 5). Tests name files by their path below d, turn them into entry indexes
// with Entry or Entries, and pass those to RunMarked with the host. A run alters the tree, so a
// test or mode that needs one builds its own.
struct Searched {
  DiskDir d;
  ListedSearch search;
  // Members are built in the order declared, so search has to stand before the host that takes its
  // eng and lists.
  ListActionHost host{search.eng, search.lists};
  std::vector<std::string> boxes;
  Searched() {
    d.write("a/one", "first group");
    d.write("b/one", "first group");
    d.write("c/one copy", "first group");
    d.write("a/two", "second group!");
    d.write("b/two", "second group!");
    d.write("a/three", "third");
    d.write("b/three", "third");
    search.Run({d.path()});
    // Answers Ok to a plain Ok box and No to any other question, so nothing waits for input. The
    // lambda holds this, so a Searched must not be copied or moved.
    host.onMessage = [this](const std::string&, const std::string& text, Buttons b) {
      boxes.push_back(text);
      return b == Buttons::Ok ? Answer::Ok : Answer::No;
    };
  }
  // Finds the index by exact path. A missing entry marks the test as failed but doesn't stop it,
  // so the caller still receives -1, which is no valid index.
  int Entry(const std::string& rel) const {
    const auto& list = search.eng.FileRecords;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].Path() == d / rel) return static_cast<int>(i);
    ADD_FAILURE() << "no entry " << rel;
    return -1;
  }
  std::vector<int> Entries(const std::vector<std::string>& rels) const {
    std::vector<int> out;
    for (const auto& r : rels) out.push_back(Entry(r));
    return out;
  }
};

// The path has to match in full, the reason only in part, so a test needn't repeat the whole
// wording.
bool Refused(const MarkedResult& r, const std::string& path, const std::string& why) {
  for (const auto& [p, w] : r.refused)
    if (p == path && w.find(why) != std::string::npos) return true;
  return false;
}

TEST(MarkedRun, EachModeActsOnceOnTheMarkedFilesOfEveryGroup) {
  // Serves as index into mm below and drives the switch. Its order must match that array, or one
  // mode would be judged by the results of another.
  enum Mode { kTrash, kDelete, kHard, kSym, kShortcut, kClone, kMove };
  for (Mode mode : {kTrash, kDelete, kHard, kSym, kShortcut, kClone, kMove}) {
    // A mode uses up the files it acts on, so each one gets a fresh tree and a new destination.
    Searched s;
    DiskDir away;
    const std::string& d = s.d.path();
    if (mode == kClone && CloneSupport(d) != 0) continue;  // the volume shares no blocks
    const MarkedMode mm[] = {MarkedMode::Trash,   MarkedMode::Delete,   MarkedMode::HardLink,
                             MarkedMode::SymLink, MarkedMode::Shortcut, MarkedMode::Clone,
                             MarkedMode::Move};
    // Three marks over two groups: a/one and a/two are the unmarked files that the marked ones are
    // proved against, and "three" has no mark. Hence done 3 and groups 2.
    const MarkedResult r =
        RunMarked(s.host, mm[mode], s.Entries({"b/one", "c/one copy", "b/two"}), away.path(), {d});
    EXPECT_EQ(r.done, 3) << mode << " " << MarkedReport(r);
    EXPECT_TRUE(r.refused.empty()) << mode << " " << MarkedReport(r);
    EXPECT_EQ(r.groups, 2) << mode;
    EXPECT_EQ(ReadFile(d + "/a/one"), "first group");
    EXPECT_EQ(ReadFile(d + "/b/three"), "third");  // no mark in its group
    switch (mode) {
      case kTrash:
      case kDelete:
        EXPECT_FALSE(Exists(d + "/b/one"));
        EXPECT_FALSE(Exists(d + "/b/two"));
        break;
      case kHard:
        EXPECT_EQ(Inode(d + "/b/one"), Inode(d + "/a/one"));
        EXPECT_EQ(Inode(d + "/c/one copy"), Inode(d + "/a/one"));
        EXPECT_EQ(Inode(d + "/b/two"), Inode(d + "/a/two"));
        break;
      case kSym:
        EXPECT_EQ(LinkText(d + "/b/one"), d + "/a/one");
        EXPECT_EQ(LinkText(d + "/b/two"), d + "/a/two");
        break;
      case kShortcut:
        EXPECT_TRUE(Exists(ShortcutName(d + "/b/one")));
        EXPECT_FALSE(Exists(d + "/b/one"));
        break;
      case kClone:
        EXPECT_EQ(ReadFile(d + "/b/one"), "first group");
        break;
      // The search root d is cut from the path, so d/b/one lands at away/b/one.
      case kMove:
        EXPECT_FALSE(Exists(d + "/b/one"));
        EXPECT_EQ(ReadFile(away / "b/one"), "first group");
        EXPECT_EQ(ReadFile(away / "c/one copy"), "first group");
        EXPECT_EQ(ReadFile(away / "b/two"), "second group!");
        break;
    }
  }
}

// A dry run of a move to a folder changes nothing: no file moves and no folder is made.
TEST(MarkedRun, ADryRunMoveMakesNoFolder) {
  Searched s;
  DiskDir away;
  const std::string& d = s.d.path();
  // Stays in force to the end of the test, so the run below works through the pretending
  // operations, while the checks after it read the disk itself.
  ScopedOps pretend(s.host, DryRunOps());
  const MarkedResult r =
      RunMarked(s.host, MarkedMode::Move, s.Entries({"b/one", "b/two"}), away.path(), {d});
  EXPECT_TRUE(r.refused.empty()) << MarkedReport(r);
  EXPECT_EQ(ReadFile(d + "/b/one"), "first group");
  EXPECT_EQ(ReadFile(d + "/b/two"), "second group!");
  EXPECT_FALSE(Exists(away / "b"));
}

TEST(MarkedRun, AFileEditedSinceTheSearchAndAWholeGroupMarkedAreRefusedAndNamed) {
  Searched s;
  const std::string& d = s.d.path();
  s.d.write("c/one copy", "first grouP");  // same size, other bytes
  // b/one goes, since a/one still holds the same bytes. c/one copy no longer matches and is
  // refused without stopping the run. Both files of "three" are marked, which leaves none to keep,
  // so the pair is refused: 1 done, 3 refused.
  const MarkedResult r = RunMarked(s.host, MarkedMode::Delete,
                                   s.Entries({"b/one", "c/one copy", "a/three", "b/three"}));
  EXPECT_EQ(r.done, 1) << MarkedReport(r);
  EXPECT_FALSE(Exists(d + "/b/one"));
  EXPECT_EQ(ReadFile(d + "/c/one copy"), "first grouP");
  EXPECT_TRUE(Exists(d + "/a/three"));
  EXPECT_TRUE(Exists(d + "/b/three"));
  EXPECT_TRUE(Refused(r, d + "/c/one copy", "has changed since the search")) << MarkedReport(r);
  EXPECT_TRUE(Refused(r, d + "/a/three", "nothing would be kept")) << MarkedReport(r);
  EXPECT_TRUE(Refused(r, d + "/b/three", "nothing would be kept")) << MarkedReport(r);
  const std::string report = MarkedReport(r);
  EXPECT_NE(report.find("1 file done."), std::string::npos) << report;
  EXPECT_NE(report.find(d + "/c/one copy: has changed since the search"), std::string::npos);
}

TEST(MarkedRun, QuestionsNameTheFilesAndTheirBytes) {
  // 6012954214 / 1073741824 is 5.6, so the size reads 5.6 GiB; 1234 gets a thousands separator,
  // and a count of 1 below switches to the singular.
  Marks::Counts c{1234, 6012954214};
  EXPECT_EQ(MarkedQuestion(MarkedMode::Delete, c), "Delete 1,234 marked files (5.6 GiB)?");
  EXPECT_EQ(MarkedQuestion(MarkedMode::Trash, {1, 1024}),
            "Move 1 marked file (1 KiB) to the trash?");
  EXPECT_EQ(MarkedQuestion(MarkedMode::Move, {2, 0}, "/backup"),
            "Move 2 marked files (0 bytes) to\n/backup?");
}

TEST(MarkedRun, MovedPathsAreRelativeToTheirRoot) {
  const struct {
    const char* path;
    std::vector<std::string> roots;
    const char* moved;
  } cases[] = {
      {"/data/photos/a/x.jpg", {"/data/photos"}, "/dest/a/x.jpg"},
      {"/data/photos/a/x.jpg", {"/data", "/data/photos/"}, "/dest/a/x.jpg"},
      {"/data/photos2/x.jpg", {"/data/photos"}, "/dest/data/photos2/x.jpg"},
      {"/x.jpg", {"/"}, "/dest/x.jpg"},
  };
  // In the second case two roots match, and the longer one, /data/photos, wins although it is
  // listed later. The third shows that a root matches whole folder names: photos2 isn't below
  // photos, so the full path is kept under the destination. A slash at the end of a root or of
  // /dest/ adds nothing.
  for (const auto& c : cases) EXPECT_EQ(MovedPath(c.path, "/dest/", c.roots), c.moved) << c.path;
}

TEST(MarkedRun, AMoveNeverOverwritesAndUndoMovesTheFilesBack) {
  Searched s;
  TempDir state;
  auto journal = std::make_shared<Journal>(state / "journal.jsonl", "test");
  // Has to come before the run, since the undo below is planned from what the run wrote to the
  // journal.
  s.host.SetJournal(journal);
  DiskDir away;
  const std::string& d = s.d.path();
  away.write("b/two", "taken");
  const MarkedResult r =
      RunMarked(s.host, MarkedMode::Move, s.Entries({"b/one", "b/two"}), away.path(), {d});
  EXPECT_EQ(r.done, 1) << MarkedReport(r);
  EXPECT_EQ(ReadFile(away / "b/two"), "taken");
  EXPECT_EQ(ReadFile(d + "/b/two"), "second group!");
  ASSERT_FALSE(Exists(d + "/b/one"));

  // b/one was the one file moved, so the plan counts one; the refused b/two has nothing to put
  // back.
  const auto plan = LastRun(Journal::Read(journal->Path()));
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->action, "Marked: move");
  EXPECT_TRUE(UndoChangesSomething(*plan));
  EXPECT_NE(UndoQuestion(*plan).find("1 file moved goes back to where it was."), std::string::npos)
      << UndoQuestion(*plan);
  const UndoResult u = RunUndo(*plan, journal.get(), s.host.FileOps(), [](const UndoOutcome&) {});
  EXPECT_EQ(u.done, 1);
  EXPECT_EQ(ReadFile(d + "/b/one"), "first group");
  EXPECT_FALSE(Exists(away / "b/one"));
  // The undo was given the same journal, and after it the run is no longer offered for undoing.
  EXPECT_FALSE(LastRun(Journal::Read(journal->Path())).has_value());
}

TEST(MarkedRun, TheResultFollowsTheFilesGoneAndBack) {
  Searched s;
  tspot::engine::SearchResult& eng = s.search.eng;
  // Taken before anything is regrouped: Regroup works from this snapshot and a set of entries
  // gone, which is how the original groups can be had back later.
  const FoundGroups found = FoundGroups::Of(eng);
  ASSERT_EQ(eng.GroupsRecorded, 3);
  const int64_t before = eng.ReclaimableBytes;
  // One file of each group is kept: two spare copies of 11 bytes, one of 13 and one of 5 make 40.
  EXPECT_EQ(before, 2 * 11 + 13 + 5);
  const std::vector<int> marked = s.Entries({"b/one", "c/one copy", "b/three"});
  ASSERT_EQ(RunMarked(s.host, MarkedMode::Delete, marked).done, 3);
  std::unordered_set<int> gone(marked.begin(), marked.end());
  Regroup(eng, found, gone);
  // "one" and "three" are left with one file each: only "two" stays.
  EXPECT_EQ(eng.GroupsRecorded, 1);
  EXPECT_EQ(eng.FilesInGroups, 2);
  EXPECT_EQ(eng.ReclaimableBytes, 13);
  ASSERT_EQ(eng.GroupStart.size(), 1u);
  EXPECT_EQ(eng.FileRecords[static_cast<size_t>(eng.EntriesOfGroup(0).front())].Path(),
            s.d / "a/two");
  // -1 stands for a file in no group: a/one still exists but has no copy left.
  EXPECT_EQ(eng.GroupOf[static_cast<size_t>(s.Entry("a/one"))], -1);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(tspot::engine::ResultSummary(eng).rfind("1 groups, 2 files", 0), 0u)
      << tspot::engine::ResultSummary(eng);
  // Back (as after an undo): the groups as found.
  Regroup(eng, found, {});
  // The groups come back from the snapshot alone; the three deleted files are still gone from the
  // disk here. 3 + 2 + 2 makes the 7 files.
  EXPECT_EQ(eng.GroupsRecorded, 3);
  EXPECT_EQ(eng.FilesInGroups, 7);
  EXPECT_EQ(eng.ReclaimableBytes, before);
}

}  // namespace
