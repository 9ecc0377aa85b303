/*
 * Runs the link-making actions on real files in temporary folders, with a FakeHost in place of the
 * list of rows. A test writes files, hands their paths and selection flags to Show, where the
 * unselected row is the file to keep, and calls the action on the host. The outcome is then read
 * from two sides: names, inodes, link texts and contents on disk, and the messages, rows, steps
 * and counters gathered by the host. Errors that a volume won't give on demand come from a copy of
 * SystemOps with a hook replaced, installed through ScopedOps before the action runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "actions/DeleteAction.h"
#include "actions/LinkActions.h"
#include "actions/Ops.h"
#include "platform/ErrorText.h"
#include "platform/Mounts.h"
#include "platform/Shortcut.h"
#include "tests/actions/FakeHost.h"
#include "tests/actions/Fixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::actions;
using tspot::engine::kHardLink;
using tspot::engine::kShortcut;
using tspot::engine::kSymlink;
using tspot::test::DiskDir;
using tspot::test::FakeHost;
using tspot::test::Immutable;
using tspot::test::Inode;
using tspot::test::LinkText;
using tspot::test::Names;
using tspot::test::ReadFile;
using tspot::test::TempDir;
using Strings = std::vector<std::string>;

void (*const kActions[])(ActionHost&) = {HardLinkSelected, SymlinkSelected, ShortcutSelected};

// Row 0 is kept; the other three hold a plain file, a shortcut and a symbolic link. Each ends as
// another name of x, and the shortcut also changes its own name, from z.txt.lnk to z.txt.
TEST(LinkActions, HardLinkReplacesEveryOtherKindAndUpdatesTheRows) {
  TempDir t;
  std::string x = t.write("x.txt", "same");
  std::string y = t.write("y\xff.txt", "same");  // not UTF-8
  ASSERT_EQ(tspot::platform::CreateShortcut(x, t / "z.txt.lnk"), 0);
  ASSERT_EQ(::symlink(x.c_str(), (t / "s").c_str()), 0);
  FakeHost h;
  h.Show({x, y, t / "z.txt.lnk", t / "s"}, {false, true, true, true});
  HardLinkSelected(h);

  // The text after << is evaluated only when the check fails, so index 0 is read only if some
  // message was shown.
  EXPECT_TRUE(h.shown.empty()) << h.Texts()[0];
  for (const std::string& p : {y, t / "z.txt", t / "s"}) EXPECT_EQ(Inode(p), Inode(x)) << p;
  // The exact listing also proves that z.txt.lnk is gone and that no backup of a replaced file was
  // left behind.
  EXPECT_EQ(Names(t.path()), (Strings{"s", "x.txt", "y\xff.txt", "z.txt"}));
  EXPECT_EQ(h.Captions(), (Strings{x, y, t / "z.txt", t / "s"}));
  // A row has to follow its file: image, record and caption change together, and the selection
  // stays. Row 2 is where a stale caption would show, since its path lost the .lnk.
  for (int r = 1; r < 4; ++r) {
    EXPECT_EQ(h.rows[r].image, kHardLink);
    EXPECT_TRUE(h.rows[r].selected);
    EXPECT_EQ(h.Info(r).Kind(), kHardLink);
    EXPECT_EQ(h.Info(r).Target(), x);
    EXPECT_EQ(h.Info(r).Path(), h.rows[r].caption);
  }
  EXPECT_EQ(h.releases, 1);
  EXPECT_EQ(h.refreshes, 1);
  EXPECT_FALSE(h.StopRequested);
  // One step per replaced file, in row order, so steps[1] belongs to row 2. ASSERT ends the test
  // on a wrong count, before the index below could run past the end.
  ASSERT_EQ(h.steps.size(), 3u);
  EXPECT_EQ(h.steps[1].path, t / "z.txt.lnk");
  EXPECT_EQ(h.steps[1].newPath, t / "z.txt");
  EXPECT_EQ(h.steps[1].target, x);

  // Done again, every row already is a hard link: nothing happens but the epilogue.
  HardLinkSelected(h);
  EXPECT_TRUE(h.shown.empty());
  EXPECT_EQ(h.steps.size(), 3u);
  EXPECT_EQ(h.refreshes, 2);
}

TEST(LinkActions, SymbolicLinkHoldsTheKeptFilesAbsolutePathAcrossVolumes) {
  DiskDir d;  // the kept file on another volume than the link is allowed
  TempDir t;
  std::string x = d.write("x", "same");
  std::string y = t.write("y", "same");
  std::string w = t.write("w", "same");
  // w and w2 are two names of one file. Replacing w must take away that name alone; the contents
  // stay reachable through w2.
  ASSERT_EQ(::link(w.c_str(), (t / "w2").c_str()), 0);
  FakeHost h;
  // With autoAdvance the action ends by showing the next group in place of a refresh, hence
  // nextGroups 1 and refreshes 0 below.
  h.autoAdvance = true;
  h.Show({x, y, w}, {false, true, true});
  SymlinkSelected(h);
  EXPECT_TRUE(h.shown.empty()) << h.Texts()[0];
  EXPECT_EQ(LinkText(y), x);
  EXPECT_EQ(LinkText(w), x);
  EXPECT_EQ(ReadFile(t / "w2"), "same");  // the other name of a hard-linked file stays
  EXPECT_EQ(h.rows[1].image, kSymlink);
  EXPECT_EQ(h.Info(2).Target(), x);
  EXPECT_EQ(h.nextGroups, 1);
  EXPECT_EQ(h.refreshes, 0);
}

// Of four selected rows three are replaced: y.txt becomes y.txt.lnk, the symbolic link s becomes
// s.lnk, and plain.LNK is replaced under its own name. old.lnk is already a shortcut and stays as
// it is, even though it points at y and not at x.
TEST(LinkActions, ShortcutAppendsLnkAndPassesOverShortcuts) {
  TempDir t;
  std::string x = t.write("x.txt", "same");
  std::string y = t.write("y.txt", "same");
  std::string p = t.write("plain.LNK", "same");  // a file that only looks like a shortcut
  ASSERT_EQ(::symlink(x.c_str(), (t / "s").c_str()), 0);
  ASSERT_EQ(tspot::platform::CreateShortcut(y, t / "old.lnk"), 0);
  FakeHost h;
  h.Show({x, y, t / "s", t / "old.lnk", p}, {false, true, true, true, true});
  // As a scan that did not look at links records it: a plain file.
  auto& f = h.Info(4);
  // The recorded size, identity and times come from one LStat, so they describe a single state of
  // the file.
  auto st = tspot::platform::LStat(p);
  f.SetKind(0);
  f.SetTarget(p);
  f.Size = st->st_size;
  f.Id = tspot::platform::IdOf(*st);
  f.MTime = tspot::platform::MTimeNs(*st);
  f.CTime = tspot::platform::CTimeNs(*st);
  ShortcutSelected(h);
  EXPECT_TRUE(h.shown.empty()) << h.Texts()[0];
  // plain.LNK gets no second extension: the ending is matched without regard to case, so it
  // already counts as .lnk.
  EXPECT_EQ(Names(t.path()), (Strings{"old.lnk", "plain.LNK", "s.lnk", "x.txt", "y.txt.lnk"}));
  EXPECT_EQ(tspot::platform::ShortcutTarget(t / "y.txt.lnk"), x);
  EXPECT_EQ(tspot::platform::ShortcutTarget(t / "s.lnk"), x);
  EXPECT_EQ(tspot::platform::ShortcutTarget(p), x);
  EXPECT_EQ(tspot::platform::ShortcutTarget(t / "old.lnk"), y);  // passed over
  EXPECT_EQ(h.Captions(), (Strings{x, t / "y.txt.lnk", t / "s.lnk", t / "old.lnk", p}));
  EXPECT_EQ(h.rows[1].image, kShortcut);
  EXPECT_EQ(h.steps.size(), 3u);
}

// Covers what an action decides from the rows before it touches a file. No case changes the disk,
// so the same x, y and l serve all three actions, and the listing after the loop speaks for the
// twelve runs.
TEST(LinkActions, PreambleCases) {
  TempDir t;
  std::string x = t.write("x", "1"), y = t.write("y", "1");
  ASSERT_EQ(::symlink(x.c_str(), (t / "l").c_str()), 0);
  for (auto action : kActions) {
    {  // an empty list: nothing at all
      FakeHost h;
      action(h);
      EXPECT_EQ(h.releases + h.refreshes + h.nextGroups + static_cast<int>(h.shown.size()), 0);
    }
    {  // every row selected: nothing at all, not even a message
      FakeHost h;
      h.Show({x, y}, {true, true});
      action(h);
      EXPECT_EQ(h.releases + h.refreshes + static_cast<int>(h.shown.size()), 0);
    }
    {  // only a link left unselected: no file to link to
      FakeHost h;
      h.Show({t / "l", y}, {false, true});
      action(h);
      // l is unselected but is a symbolic link, so it can't serve as the file to keep. The action
      // stops before it releases the display.
      EXPECT_EQ(h.Texts(), Strings{"Couldn't find a true file to link to"});
      EXPECT_EQ(h.shown[0].caption, "Error in Echoframe");
      EXPECT_TRUE(h.StopRequested);
      EXPECT_EQ(h.releases + h.refreshes + h.nextGroups, 0);
    }
    {  // nothing selected: the display is released and the next group shown
      FakeHost h;
      h.autoAdvance = true;
      h.Show({x, y}, {false, false});
      action(h);
      EXPECT_TRUE(h.shown.empty());
      EXPECT_EQ(h.releases, 1);
      EXPECT_EQ(h.nextGroups, 1);
    }
  }
  EXPECT_EQ(Names(t.path()), (Strings{"l", "x", "y"}));
  // A hard link of y to x would leave the listing above unchanged; the inodes tell the two
  // situations apart.
  EXPECT_EQ(Inode(y) != Inode(x), true);
}

TEST(LinkActions, TakenBackupNameIsLeftAloneAndTheNextOneUsed) {
  TempDir t;
  std::string x = t.write("x", "same"), y = t.write("y", "same");
  // Takes the name that a backup of y would get first. Renaming y onto it would destroy contents
  // that belong to someone else.
  t.write("y.backup", "not ours");
  FakeHost h;
  h.Show({x, y}, {false, true});
  HardLinkSelected(h);
  EXPECT_TRUE(h.shown.empty());
  EXPECT_EQ(Inode(y), Inode(x));
  EXPECT_EQ(ReadFile(t / "y.backup"), "not ours");
  // The other backup name, whichever was chosen, must be gone again after success.
  EXPECT_EQ(Names(t.path()), (Strings{"x", "y", "y.backup"}));
}

TEST(LinkActions, SetAsideFailureStopsWithEveryFileInPlace) {
  TempDir t;
  std::string x = t.write("x", "same");
  // y gets a folder of its own, so that making this folder immutable blocks a rename of y and
  // leaves x out of it.
  std::string y = t.write("sub/y", "same");
  for (auto action : kActions) {
    FakeHost h;
    h.Show({x, y}, {false, true});
    Immutable ro(t / "sub");
    // Declared after the host, the optional keeps the replaced hook in place until the end of this
    // pass and is destroyed before the host.
    std::optional<ScopedOps> inject;
    if (!ro.ok()) {  // no immutable attribute here: the failure the folder would give
      Ops o = SystemOps();
      // Hooks return the error number, with 0 for success. EPERM is also what an immutable folder
      // gives, so one expected text serves both routes.
      o.rename = [](const std::string&, const std::string&) { return EPERM; };
      inject.emplace(h, o);
    }
    action(h);
    EXPECT_EQ(h.Texts(), Strings{"Couldn't rename\n" + y + "\nto\n" + y +
                                 ".backup\n\nOperation not permitted"});
    EXPECT_TRUE(h.StopRequested);
    EXPECT_EQ(h.refreshes + h.nextGroups, 0);
    EXPECT_EQ(h.rows[1].caption, y);
  }
  // Checked after three failed runs: y still has its name, and no .backup was left in the folder.
  EXPECT_EQ(Names(t / "sub"), Strings{"y"});
  EXPECT_NE(Inode(y), Inode(x));
}

// A creation that fails at the second selected file: the first stays replaced, the second
// is back under its name with its contents, and the error names the new name.
TEST(LinkActions, CreationFailureRestoresTheFileAndKeepsEarlierReplacements) {
  struct Case {
    void (*action)(ActionHost&);
    const char* text;
    int err;
  };
  const Case cases[] = {
      {HardLinkSelected, "Couldn't create hard link to\n", EXDEV},
      {SymlinkSelected, "Couldn't create symbolic link to\n", EPERM},
      {ShortcutSelected, "Couldn't create shortcut to\n", EIO},
  };
  for (const auto& c : cases) {
    TempDir t;
    std::string x = t.write("x", "same"), a = t.write("a", "same"), b = t.write("b", "same");
    FakeHost h;
    h.Show({x, a, b}, {false, true, true});
    // Counts the creations of this case: a is call 1 and goes through, b is call 2 and fails.
    int calls = 0;
    Ops o = SystemOps();
    // Wraps a creation hook. real is copied because the SystemOps object it comes from is gone
    // after the statement; calls is captured by reference, so the three wrapped hooks share one
    // counter and whichever the action uses fails at the second call.
    auto fail = [&](auto real) {
      return [&, real](const std::string& p, const std::string& q) {
        return ++calls == 2 ? c.err : real(p, q);
      };
    };
    o.hardLink = fail(SystemOps().hardLink);
    o.symLink = fail(SystemOps().symLink);
    o.shortcut = fail(SystemOps().shortcut);
    // By the time the failure is told, the file is back under its own name.
    std::vector<Strings> atBox;
    // Records the folder listing at the moment a message appears. Its match with the final listing
    // shows that the restore came before the message.
    h.onBox = [&](const tspot::test::Shown&) { atBox.push_back(Names(t.path())); };
    {
      ScopedOps scoped(h, o);
      c.action(h);
    }
    ASSERT_EQ(atBox.size(), 1u);
    EXPECT_EQ(atBox[0], Names(t.path()));
    ASSERT_EQ(h.shown.size(), 1u);
    EXPECT_EQ(h.shown[0].text,
              std::string(c.text) + b + "\n\n" + tspot::platform::ErrorText(c.err));
    EXPECT_TRUE(h.StopRequested);
    EXPECT_EQ(h.refreshes + h.nextGroups, 0);
    EXPECT_EQ(ReadFile(b), "same");
    EXPECT_EQ(h.rows[2].caption, b);
    // The row of a follows its new path, which differs between links and shortcuts, so the caption
    // is compared with the record and not with a fixed name.
    EXPECT_EQ(h.rows[1].caption, h.Info(1).Path());
    EXPECT_NE(h.rows[1].image, 0);  // the first one stays replaced
    // x, the replacement of a, and b: three names, so no backup remains.
    EXPECT_EQ(Names(t.path()).size(), 3u);
  }
}

TEST(LinkActions, ANameTakenByAnotherFileIsACreationFailure) {
  TempDir t;
  std::string x = t.write("x.txt", "same");
  std::string y = t.write("y.txt", "same");
  t.write("y.txt.lnk", "someone's");  // the shortcut's name, not listed
  ASSERT_EQ(tspot::platform::CreateShortcut(x, t / "z.txt.lnk"), 0);
  t.write("z.txt", "other");  // the link's name for the shortcut z.txt.lnk, not listed
  {
    FakeHost h;
    h.Show({x, y}, {false, true});
    ShortcutSelected(h);
    // The taken name is y.txt.lnk, but the message carries y's own path. The collision counts as a
    // failed creation, so y must be found under its own name afterwards.
    EXPECT_EQ(h.Texts(), Strings{"Couldn't create shortcut to\n" + y + "\n\nFile exists"});
  }
  {
    FakeHost h;
    // A hard link in place of z.txt.lnk would drop the extension and land on z.txt, which holds
    // another file. The action refuses to overwrite it, and the row keeps its old caption.
    h.Show({x, t / "z.txt.lnk"}, {false, true});
    HardLinkSelected(h);
    EXPECT_EQ(h.Texts(),
              Strings{"Couldn't create hard link to\n" + t / "z.txt" + "\n\nFile exists"});
    EXPECT_EQ(h.rows[1].caption, t / "z.txt.lnk");
  }
  EXPECT_EQ(ReadFile(y), "same");
  EXPECT_EQ(ReadFile(t / "y.txt.lnk"), "someone's");
  EXPECT_EQ(ReadFile(t / "z.txt"), "other");
  EXPECT_EQ(tspot::platform::ShortcutTarget(t / "z.txt.lnk"), x);
  EXPECT_EQ(Names(t.path()), (Strings{"x.txt", "y.txt", "y.txt.lnk", "z.txt", "z.txt.lnk"}));
}

TEST(LinkActions, DiscardFailureKeepsTheBackupSaysWhereAndGoesOn) {
  // The names expected after both replacements. Links take over y and z, so the backups stand
  // beside them; a shortcut lives at y.lnk, so y itself is gone and its contents remain in
  // y.backup.
  const std::pair<void (*)(ActionHost&), Strings> cases[] = {
      {HardLinkSelected, {"x", "y", "y.backup", "z", "z.backup"}},
      {SymlinkSelected, {"x", "y", "y.backup", "z", "z.backup"}},
      {ShortcutSelected, {"x", "y.backup", "y.lnk", "z.backup", "z.lnk"}},
  };
  for (const auto& [action, names] : cases) {
    TempDir t;
    std::string x = t.write("x", "same"), y = t.write("y", "same"), z = t.write("z", "same");
    FakeHost h;
    h.recycle = true;
    h.Show({x, y, z}, {false, true, true});
    Ops o = SystemOps();
    // The text put in *m is what the warning shows, in place of the usual wording for ENOTSUP.
    o.trash = [](const std::string&, std::string* m, tspot::platform::TrashEntry*) {
      *m = "Trashing on system internal mounts is not supported";
      return ENOTSUP;
    };
    {
      ScopedOps scoped(h, o);
      action(h);
    }
    // The file was replaced: the message says so and where its backup stays, and the step
    // is reported done with its backup left.
    auto said = [](const std::string& file) {
      return file +
             "\nwas replaced, but its backup could not be moved to the trash and "
             "stays at\n" +
             file +
             ".backup\n\nTrashing on system internal mounts is "
             "not supported";
    };
    EXPECT_EQ(h.Texts(), (Strings{said(y), said(z)}));
    EXPECT_EQ(h.shown[0].caption, "Warning in Twinspot");
    ASSERT_EQ(h.steps.size(), 2u);
    EXPECT_EQ(h.steps[1].backupLeft, z + ".backup");
    // A backup that can't be discarded is no reason to stop: the replacement itself succeeded, so
    // the run goes on to z and ends with a refresh.
    EXPECT_FALSE(h.StopRequested);
    EXPECT_EQ(h.refreshes, 1);
    EXPECT_EQ(Names(t.path()), names);
    EXPECT_EQ(ReadFile(y + ".backup"), "same");
    EXPECT_EQ(ReadFile(z + ".backup"), "same");
    EXPECT_NE(h.rows[2].image, 0);
  }
}

// A name with room for itself but not for ".backup": refused at set-aside, never cut short.
TEST(LinkActions, ANameTooLongForItsBackupIsRefusedWhole) {
  TempDir t;
  std::string x = t.write("x", "same");
  // Common Linux file systems allow 255 bytes in a name. 250 fits, but the 7 of .backup bring it
  // to 257, so the rename is refused.
  std::string y = t.write(std::string(250, 'y'), "same");
  FakeHost h;
  h.Show({x, y}, {false, true});
  HardLinkSelected(h);
  EXPECT_EQ(h.Texts(),
            Strings{"Couldn't rename\n" + y + "\nto\n" + y + ".backup\n\nFile name too long"});
  EXPECT_TRUE(h.StopRequested);
  EXPECT_EQ(Names(t.path()), (Strings{"x", std::string(250, 'y')}));
}

TEST(LinkActions, VolumesWithoutLinksAreReportedPerFileAndNothingChanges) {
  TempDir t;
  std::string x = t.write("x", "same"), y = t.write("y", "same"), z = t.write("z", "same");
  std::string drive = tspot::platform::MountPointOf(t.path() + "/");
  for (auto action : {HardLinkSelected, SymlinkSelected}) {
    FakeHost h;
    h.Show({x, y, z}, {false, true, true});
    Ops o = SystemOps();
    // Reports a type that holds no links, so no such volume has to be mounted for the test.
    o.fsType = [](const std::string&) { return 0x4d44L; };  // vfat
    {
      ScopedOps scoped(h, o);
      action(h);
    }
    EXPECT_EQ(h.Texts(), (Strings{drive + " is on a file system that cannot hold links",
                                  drive + " is on a file system that cannot hold links"}));
    // Unlike a failed rename or creation, this refusal concerns one file at a time: the run goes
    // through the remaining rows and still refreshes.
    EXPECT_FALSE(h.StopRequested);
    EXPECT_EQ(h.refreshes, 1);
  }
  EXPECT_EQ(Names(t.path()), (Strings{"x", "y", "z"}));
  EXPECT_NE(Inode(y), Inode(x));
}

TEST(LinkActions, HardLinkAcrossFileSystemsIsRefusedBeforeAnythingMoves) {
  DiskDir d;
  TempDir t;
  std::string x = d.write("x", "same");
  std::string y = t.write("y", "same");
  // With a single device the refusal can't be provoked. The symbolic link test needs no such
  // guard, as its result is the same on one volume or two.
  if (tspot::platform::Stat(d.path())->st_dev == tspot::platform::Stat(t.path())->st_dev)
    GTEST_SKIP() << "the temporary folders share one file system here";
  FakeHost h;
  h.Show({x, y}, {false, true});
  HardLinkSelected(h);
  EXPECT_EQ(h.Texts(), Strings{y + "\nand\n" + x + "\nare not on the same file system"});
  EXPECT_FALSE(h.StopRequested);
  EXPECT_EQ(Names(t.path()), Strings{"y"});
}

// One entry reached by two paths (here through a link to its folder; a bind mount does the
// same): replacing the second would take the kept file with it.
TEST(LinkActions, TheKeptFilesOwnEntryUnderAnotherPathIsLeftAlone) {
  TempDir t;
  std::string x = t.write("d/x", "same");
  // l points to the folder d, so l/x and d/x lead to one directory entry, not to two names.
  // Setting l/x aside would rename d/x, and a new link would then point at a file that is gone.
  ASSERT_EQ(::symlink((t / "d").c_str(), (t / "l").c_str()), 0);
  for (auto action : {HardLinkSelected, SymlinkSelected, ShortcutSelected, DeleteSelected}) {
    FakeHost h;
    h.Show({x, t / "l/x"}, {false, true});
    action(h);
    EXPECT_EQ(h.Texts(), Strings{t / "l/x" + "\nand\n" + x + "\nare the same file"});
    EXPECT_FALSE(h.StopRequested);
    EXPECT_EQ(Names(t / "d"), Strings{"x"});
    EXPECT_EQ(ReadFile(x), "same");
  }
}

TEST(LinkActions, FilesChangedSinceTheSearchAreRefused) {
  // With the kept file gone, y and z remain, 2 names. With z edited, the refusal falls on z and
  // all 3 names remain.
  for (bool keptGone : {false, true}) {
    TempDir t;
    std::string x = t.write("x", "same"), y = t.write("y", "same"), z = t.write("z", "same");
    FakeHost h;
    h.Show({x, y, z}, {false, true, true});
    if (keptGone)
      ASSERT_EQ(::unlink(x.c_str()), 0);
    else
      t.write("z", "SAME");  // same size, new contents
    HardLinkSelected(h);
    ASSERT_EQ(h.shown.size(), 1u);
    EXPECT_EQ(h.shown[0].caption, "Error in Echoframe");
    EXPECT_EQ(h.shown[0].text,
              keptGone
                  ? "The file to keep\n" + x + "\nno longer exists or has changed since the search"
                  : z + "\nhas changed since the search and was left as it is");
    EXPECT_TRUE(h.StopRequested);
    EXPECT_EQ(ReadFile(z), keptGone ? "same" : "SAME");
    EXPECT_EQ(ReadFile(y), "same");
    EXPECT_EQ(Names(t.path()).size(), keptGone ? 2u : 3u);
  }
}

}  // namespace

namespace {

// Only a shortcut loses its ".lnk" when a link takes its place: a plain file, a hard-linked
// name or a symbolic link whose name ends so keeps its name.
TEST(LinkActions, OnlyShortcutsLoseTheirLnkExtension) {
  struct Case {
    void (*action)(ActionHost&);
    int made;
  };
  for (const Case& c : {Case{HardLinkSelected, kHardLink}, Case{SymlinkSelected, kSymlink}}) {
    TempDir t;
    std::string x = t.write("x", "same");
    std::string doc = t.write("doc.lnk", "same");
    FakeHost h;
    h.Show({x, doc}, {false, true});
    // As a scan that looked inside records it: a plain file, not a shortcut.
    auto& f = h.Info(1);
    auto st = tspot::platform::LStat(doc);
    f.SetKind(tspot::engine::kPlain);
    f.SetTarget(doc);
    f.Size = st->st_size;
    f.Id = tspot::platform::IdOf(*st);
    f.MTime = tspot::platform::MTimeNs(*st);
    f.CTime = tspot::platform::CTimeNs(*st);
    c.action(h);
    EXPECT_TRUE(h.shown.empty()) << h.Texts()[0];
    // The recorded kind decides, not the name: z.txt.lnk in the first test was a true shortcut and
    // became z.txt, while doc.lnk is recorded as plain and keeps its ending.
    EXPECT_EQ(Names(t.path()), (Strings{"doc.lnk", "x"}));
    EXPECT_EQ(h.Info(1).Kind(), c.made);
    EXPECT_EQ(h.Info(1).Path(), doc);
    ASSERT_EQ(h.steps.size(), 1u);
    EXPECT_EQ(h.steps[0].newPath, doc);
  }
}

}  // namespace
