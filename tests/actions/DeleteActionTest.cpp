/*
 * Checks DeleteSelected, the trash and OpenContainingFolder on real files listed in a FakeHost.
 * Each test lists files with Show, marks the rows to act on, runs the action, and compares what is
 * left on disk with the rows, boxes and counters of the host. With recycle set, files go to the
 * trash instead of being removed, and tests that need a working home trash skip themselves when a
 * box reports that it failed. An unselected row is a file to keep, and the deletion depends on it
 * still being there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "actions/DeleteAction.h"
#include "actions/LinkActions.h"
#include "actions/Ops.h"
#include "tests/actions/FakeHost.h"
#include "tests/actions/Fixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::actions;
using tspot::test::DiskDir;
using tspot::test::Exists;
using tspot::test::FakeHost;
using tspot::test::Immutable;
using tspot::test::Names;
using tspot::test::ReadFile;
using tspot::test::TempDir;
using tspot::test::TrashHome;
using Strings = std::vector<std::string>;

// Rows refer to records by index, so the rows of deleted files go while all three records stay,
// which leaves other indices valid. One step is counted for each deleted file, hence 2.
TEST(DeleteAction, DeletesTheSelectedFilesAndTheirRows) {
  TempDir t;
  std::string a = t.write("a", "1"), b = t.write("b\xff", "1"), c = t.write("c", "1");
  FakeHost h;
  h.Show({a, b, c}, {false, true, true});
  DeleteSelected(h);
  EXPECT_TRUE(h.shown.empty());
  EXPECT_EQ(Names(t.path()), Strings{"a"});
  EXPECT_EQ(h.Captions(), Strings{a});
  EXPECT_EQ(h.releases, 1);
  EXPECT_EQ(h.refreshes, 1);
  EXPECT_EQ(h.eng.FileRecords.size(), 3u);  // the catalogue keeps its records
  EXPECT_EQ(h.steps.size(), 2u);
}

// An empty selection is no error: nothing is asked, and the run still releases once and moves on
// to the next group.
TEST(DeleteAction, NothingSelectedDeletesNothingAndStillAdvances) {
  TempDir t;
  std::string a = t.write("a", "1"), b = t.write("b", "1");
  FakeHost h;
  h.autoAdvance = true;
  h.Show({a, b}, {false, false});
  DeleteSelected(h);
  EXPECT_EQ(Names(t.path()), (Strings{"a", "b"}));
  EXPECT_EQ(h.nextGroups, 1);
  EXPECT_EQ(h.releases, 1);
}

TEST(DeleteAction, AllFilesAskFirst) {
  TempDir t;
  std::string a = t.write("a", "1"), b = t.write("b", "1");
  ASSERT_EQ(::symlink(a.c_str(), (t / "l").c_str()), 0);
  struct Case {
    std::vector<bool> selected;
    Answer answer;
    Strings left;
  };
  // Every row, or every real file with only a link left: the same question.
  const Case cases[] = {
      {{true, true, true}, Answer::No, {"a", "b", "l"}},
      {{true, true, false}, Answer::No, {"a", "b", "l"}},
      {{true, true, false}, Answer::Yes, {"l"}},
  };
  // The cases share one directory, so their order matters: both refusals leave the files in place
  // for the last case, whose Yes deletes a and b and leaves l dangling.
  for (const auto& c : cases) {
    FakeHost h;
    h.Show({a, b, t / "l"}, c.selected);
    // The answer is queued before the run because FakeHost reports a test failure for a question
    // that has none waiting.
    h.answers.push_back(c.answer);
    DeleteSelected(h);
    ASSERT_EQ(h.shown.size(), 1u);
    EXPECT_EQ(h.shown[0].caption, "Warning");
    EXPECT_EQ(h.shown[0].text, "Ready to delete ALL FILES?");
    EXPECT_EQ(h.shown[0].buttons, Buttons::YesNoSafe);
    EXPECT_EQ(Names(t.path()), c.left);
    // Answering No ends the run before anything is released.
    EXPECT_EQ(h.releases, c.answer == Answer::Yes ? 1 : 0);
  }
}

// The files are handled in row order: a is deleted, b fails, and c is not attempted. Only the row
// of a may disappear, since b and c are still on disk.
TEST(DeleteAction, AFailurePartWayRemovesOnlyTheRowsOfDeletedFiles) {
  TempDir t;
  std::string k = t.write("k", "1"), a = t.write("a", "1");
  std::string b = t.write("ro/b", "1"), c = t.write("c", "1");
  FakeHost h;
  h.Show({k, a, b, c}, {false, true, true, true});
  Immutable ro(t / "ro");
  std::optional<ScopedOps> inject;
  if (!ro.ok()) {
    Ops o = SystemOps();
    // The original operation is captured by value before o.remove is overwritten, so every path
    // except b is still really deleted. Without the capture there would be nothing left to forward
    // to.
    o.remove = [real = o.remove, b](const std::string& p) { return p == b ? EPERM : real(p); };
    inject.emplace(h, o);
  }
  DeleteSelected(h);
  EXPECT_EQ(h.Texts(), Strings{"Couldn't delete\n" + b + "\n\nOperation not permitted"});
  EXPECT_TRUE(h.StopRequested);
  EXPECT_EQ(h.Captions(), (Strings{k, b, c}));
  EXPECT_FALSE(Exists(a));
  EXPECT_TRUE(Exists(b));
  EXPECT_TRUE(Exists(c));
  // After a failure the host neither refreshes nor advances, so the user still sees the group in
  // which it happened.
  EXPECT_EQ(h.refreshes + h.nextGroups, 0);
}

// With k gone, a may be the last file holding these contents. The kept file is therefore checked
// before anything selected is deleted.
TEST(DeleteAction, AVanishedKeptFileStopsTheDeletion) {
  TempDir t;
  std::string k = t.write("k", "1"), a = t.write("a", "1");
  FakeHost h;
  h.Show({k, a}, {false, true});
  ASSERT_EQ(::unlink(k.c_str()), 0);
  DeleteSelected(h);
  EXPECT_EQ(h.Texts(), Strings{"The file to keep\n" + k +
                               "\nno longer exists or has changed since the search"});
  EXPECT_TRUE(h.StopRequested);
  EXPECT_EQ(ReadFile(a), "1");
}

// The recycle bin: the file and its .trashinfo in the home trash (a private one for the tests).
TEST(DeleteAction, RecycleBinHoldsTheFileAndItsTrashInfo) {
  DiskDir d;
  std::string k = d.write("k", "1"), a = d.write("a\xff", "1");
  FakeHost h;
  h.recycle = true;
  h.Show({k, a}, {false, true});
  DeleteSelected(h);
  if (!h.shown.empty()) GTEST_SKIP() << "no usable home trash here: " << h.shown[0].text;
  EXPECT_FALSE(Exists(a));
  std::string files = TrashHome() + "/Trash/files/", info = TrashHome() + "/Trash/info/";
  bool found = false;
  for (const auto& n : Names(files)) {
    // Matched by prefix because the trash may add to a name that is already taken there.
    if (n.rfind("a\xff", 0) != 0) continue;
    found = true;
    EXPECT_EQ(ReadFile(files + n), "1");
    std::string trashinfo = ReadFile(info + n + ".trashinfo");
    EXPECT_NE(trashinfo.find("[Trash Info]"), std::string::npos);
    // The home trash records absolute paths, percent-encoded, so the byte 0xFF appears as %FF. The
    // plain comparison with d.path() relies on that directory's name needing no encoding.
    EXPECT_NE(trashinfo.find("Path=" + d.path()), std::string::npos) << trashinfo;
    EXPECT_NE(trashinfo.find("/a%FF"), std::string::npos) << trashinfo;
  }
  EXPECT_TRUE(found);
}

// A replacement's backup goes to the trash too.
TEST(DeleteAction, RecycledBackupOfAReplacement) {
  DiskDir d;
  std::string k = d.write("k", "1"), y = d.write("yb", "1");
  FakeHost h;
  h.recycle = true;
  h.Show({k, y}, {false, true});
  HardLinkSelected(h);
  if (!h.shown.empty()) GTEST_SKIP() << "no usable home trash here: " << h.shown[0].text;
  EXPECT_EQ(Names(d.path()), (Strings{"k", "yb"}));
  bool found = false;
  // The replaced file is set aside as yb.backup while its hard link takes the name yb. That backup
  // has to turn up in the trash and no longer beside k and yb.
  for (const auto& n : Names(TrashHome() + "/Trash/files/")) found = found || n == "yb.backup";
  EXPECT_TRUE(found);
}

// /dev/shm is a mount GIO does not trash on: a real trash that cannot be used.
TEST(DeleteAction, ATrashThatCannotBeUsedKeepsTheFile) {
  TempDir t;
  if (t.path().rfind("/dev/shm/", 0) != 0) GTEST_SKIP() << "no /dev/shm here";
  std::string k = t.write("k", "1"), a = t.write("a", "1");
  FakeHost h;
  h.recycle = true;
  h.Show({k, a}, {false, true});
  DeleteSelected(h);
  ASSERT_EQ(h.shown.size(), 1u);
  // Only the start of the text is compared, as the reason after it comes from the trash library
  // and may vary. Giving rfind position 0 makes it match at the beginning or not at all.
  EXPECT_EQ(h.shown[0].text.rfind("Couldn't move to the trash\n" + a + "\n\n", 0), 0u)
      << h.shown[0].text;
  EXPECT_TRUE(h.StopRequested);
  EXPECT_EQ(ReadFile(a), "1");
  EXPECT_EQ(h.Captions(), (Strings{k, a}));
}

TEST(OpenFolderAction, OpensTheFolderOfEachSelectedFile) {
  TempDir t;
  std::string a = t.write("d/a", "1"), b = t.write("d/b", "1"), c = t.write("c", "1");
  FakeHost h;
  h.Show({a, b, c}, {true, true, false});
  OpenContainingFolder(h);
  using P = std::pair<std::string, std::string>;
  // a and b share a folder, yet it is opened once for each, because the file is passed along with
  // the folder.
  EXPECT_EQ(h.opened, (std::vector<P>{{t / "d", a}, {t / "d", b}}));
  EXPECT_EQ(h.nextGroups + h.refreshes + h.releases, 0);
  h.autoAdvance = true;
  OpenContainingFolder(h);
  EXPECT_EQ(h.nextGroups, 1);
}

}  // namespace
