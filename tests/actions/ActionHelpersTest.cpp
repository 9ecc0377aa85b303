/*
 * Checks the helpers that the file actions share: deriving backup, link and shortcut names,
 * setting a file aside and restoring it, composing error texts, judging volumes, rechecking files
 * and choosing the one to keep. Cases that need files use real ones in a TempDir, while FakeHost
 * holds the file records and list rows and collects the messages in `shown`. The tests share no
 * state, so their order does not matter.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "actions/ActionRows.h"
#include "actions/ErrorBox.h"
#include "actions/FileSystemChecks.h"
#include "actions/LinkNames.h"
#include "actions/OpResult.h"
#include "actions/Ops.h"
#include "actions/Recheck.h"
#include "actions/SetAside.h"
#include "tests/actions/FakeHost.h"
#include "tests/actions/Fixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::actions;
using tspot::test::Exists;
using tspot::test::FakeHost;
using tspot::test::Names;
using tspot::test::ReadFile;
using tspot::test::TempDir;

TEST(Protocol, NamesOfBackupsLinksAndShortcuts) {
  EXPECT_EQ(BackupName("/a/x.txt"), "/a/x.txt.backup");
  EXPECT_EQ(BackupName("/a/y.lnk"), "/a/y.lnk.backup");
  struct Case {
    const char* path;
    const char* link;
    const char* shortcut;
  };
  // The extension is matched whatever its case, and the rest of the name keeps its spelling:
  // "/a/OLD.LNK" gives the link name "/a/OLD", and as a shortcut name it stays as it is, with no
  // second ".lnk" added.
  const Case cases[] = {
      {"/a/x.txt", "/a/x.txt", "/a/x.txt.lnk"},
      {"/a/x.txt.lnk", "/a/x.txt", "/a/x.txt.lnk"},
      {"/a/y.lnk", "/a/y", "/a/y.lnk"},
      {"/a/OLD.LNK", "/a/OLD", "/a/OLD.LNK"},
      {"/a/Old.Lnk", "/a/Old", "/a/Old.Lnk"},
      {"/a.lnk/x", "/a.lnk/x", "/a.lnk/x.lnk"},
      {"/a/.lnk", "/a/.lnk", "/a/.lnk"},  // only the extension: never the folder's name
      {"/a/x.lnkx", "/a/x.lnkx", "/a/x.lnkx.lnk"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinkName(c.path, tspot::engine::kShortcut), c.link) << c.path;
    // Only a shortcut loses its ".lnk": any other file keeps its name.
    for (int kind : {tspot::engine::kPlain, tspot::engine::kSymlink, tspot::engine::kHardLink})
      EXPECT_EQ(LinkName(c.path, kind), c.path) << c.path;
    EXPECT_EQ(ShortcutName(c.path), c.shortcut) << c.path;
  }
}

TEST(Protocol, SetAsideTakesTheNextFreeBackupNameAndRestoreNeverReplaces) {
  TempDir t;
  std::string x = t.write("x.txt", "mine");
  t.write("x.txt.backup", "someone else's");
  t.write("x.txt.backup.1", "another");
  std::string backup;
  // With `false` the call moves x aside and reports the chosen name in `backup`; with `true`,
  // further down, it moves that backup home again. ".backup" and ".backup.1" are taken, so
  // ".backup.2" is the first free name.
  ASSERT_TRUE(RenFile(SystemOps(), x, false, backup).ok());
  EXPECT_EQ(backup, x + ".backup.2");
  EXPECT_FALSE(Exists(x));
  EXPECT_EQ(ReadFile(x + ".backup"), "someone else's");
  EXPECT_EQ(ReadFile(x + ".backup.1"), "another");
  EXPECT_EQ(ReadFile(backup), "mine");

  // A file that took the name meanwhile is not replaced by the restore.
  t.write("x.txt", "newcomer");
  OpResult r = RenFile(SystemOps(), x, true, backup);
  EXPECT_EQ(r.err, EEXIST);
  EXPECT_EQ(ReadFile(x), "newcomer");
  EXPECT_EQ(ReadFile(backup), "mine");
  // With the newcomer gone, the same call succeeds, so the refused attempt has left the backup fit
  // for another try.
  ASSERT_EQ(::unlink(x.c_str()), 0);
  EXPECT_TRUE(RenFile(SystemOps(), x, true, backup).ok());
  EXPECT_EQ(ReadFile(x), "mine");
}

TEST(Protocol, SetAsideOfAMissingFileFailsWithTheSystemText) {
  TempDir t;
  std::string backup;
  OpResult r = RenFile(SystemOps(), t / "gone", false, backup);
  EXPECT_EQ(r.err, ENOENT);
  EXPECT_EQ(r.text, "No such file or directory");
  // A failed rename reports no backup name, so there is nothing a caller could try to restore.
  EXPECT_TRUE(backup.empty());
}

TEST(Protocol, ShowErrorPutsTheNameOnItsOwnLineAndTheSystemTextAfterABlankLine) {
  FakeHost h;
  ShowError(h, "Couldn't create hard link to\n/a/x.txt", OpResult::From(EXDEV));
  ASSERT_EQ(h.shown.size(), 1u);
  EXPECT_EQ(h.shown[0].caption, "Error in Echoframe");
  EXPECT_EQ(h.shown[0].buttons, Buttons::Ok);
  // The last line is glibc's English wording for EXDEV, so this comparison depends on the C
  // library and the message language.
  EXPECT_EQ(h.shown[0].text, "Couldn't create hard link to\n/a/x.txt\n\nInvalid cross-device link");
  // GIO's own text takes the place of the system's.
  EXPECT_EQ(OpResult::From(ENOTSUP, "Trashing is not supported").text, "Trashing is not supported");
}

TEST(Protocol, LinkCapableVolumes) {
  TempDir t;
  // The file "x" is never created: the question is about the volume, and a path that does not
  // exist yet must be answered too.
  EXPECT_TRUE(CanHoldLinks(SystemOps(), t / "x"));
  struct Case {
    long type;
    bool links;
  };
  const Case cases[] = {
      {0x4d44, false},    {0x2011BAB0, false}, {0x9660, false}, {0xEF53, true},
      {0x01021994, true}, {0x5346544e, true},  {0, true}};  // unknown: let the link call say
  for (const auto& c : cases) {
    // Only the `fsType` hook is replaced, so the verdict comes from the reported number and not
    // from the volume the test runs on.
    Ops o = SystemOps();
    o.fsType = [&](const std::string&) { return c.type; };
    EXPECT_EQ(CanHoldLinks(o, t / "x"), c.links) << std::hex << c.type;
  }
}

TEST(Protocol, RecheckNoticesEveryChangeSinceTheScan) {
  TempDir t;
  FakeHost h;
  std::string a = t.write("a", "12345");
  std::string b = t.write("b", "12345");
  ASSERT_EQ(::symlink(a.c_str(), (t / "s").c_str()), 0);
  int ia = h.Add(a), ib = h.Add(b), is = h.Add(t / "s");
  auto at = [&](int i) -> tspot::engine::FileRecord& {
    return h.eng.FileRecords[static_cast<size_t>(i)];
  };
  EXPECT_EQ(CheckUnchanged(at(ia)), Recheck::Same);
  EXPECT_EQ(CheckUnchanged(at(is)), Recheck::Same);

  // Same size, new time.
  struct timespec old[2] = {{0, UTIME_OMIT}, {1000, 0}};
  // UTIME_OMIT keeps the access time, and the modification time becomes 1000 seconds after the
  // epoch. The file still holds its five bytes, so a check of size alone would miss this.
  ASSERT_EQ(::utimensat(AT_FDCWD, b.c_str(), old, 0), 0);
  EXPECT_EQ(CheckUnchanged(at(ib)), Recheck::Changed);
  // Another file under the name.
  ASSERT_EQ(::unlink(a.c_str()), 0);
  EXPECT_EQ(CheckUnchanged(at(ia)), Recheck::Vanished);
  t.write("a", "12345");
  // The new file has the old name and the same five bytes, so comparing size or contents would
  // find nothing; the verdict has to rest on the file's other attributes.
  EXPECT_EQ(CheckUnchanged(at(ia)), Recheck::Changed);
  // The link now leads to a new file.
  EXPECT_EQ(CheckUnchanged(at(is)), Recheck::Changed);

  // A refusal says why, with the error caption, and stops.
  EXPECT_TRUE(RefuseChanged(h, at(ia), false));
  EXPECT_TRUE(h.StopRequested);
  // The last argument selects the wording: `false` for a file about to be acted on, `true` for the
  // file to keep.
  EXPECT_TRUE(RefuseChanged(h, at(ia), true));
  ASSERT_EQ(h.shown.size(), 2u);
  EXPECT_EQ(h.shown[0].caption, "Error in Echoframe");
  EXPECT_EQ(h.shown[0].text, a + "\nhas changed since the search and was left as it is");
  EXPECT_EQ(h.shown[1].text,
            "The file to keep\n" + a + "\nno longer exists or has changed since the search");
}

TEST(Protocol, KeptFileIsTheFirstUnselectedTrueFile) {
  TempDir t;
  FakeHost h;
  std::string x = t.write("x", "1");
  ASSERT_EQ(::symlink(x.c_str(), (t / "l").c_str()), 0);
  std::string y = t.write("y", "1");
  h.Show({t / "l", x, y}, {false, true, false});
  // Row 0 is unselected too, but it is a symbolic link to x and cannot count as the surviving
  // file. Row 1 is selected, which leaves y in row 2.
  EXPECT_EQ(FindKeptRow(h), 2);
  h.rows[2].selected = true;
  // Now the link is the only unselected row: no true file would survive, hence -1, yet not
  // everything is selected. The two functions agree only once row 0 is selected as well.
  EXPECT_EQ(FindKeptRow(h), -1);
  EXPECT_FALSE(AllSelected(h));
  h.rows[0].selected = true;
  EXPECT_TRUE(AllSelected(h));
}

}  // namespace
