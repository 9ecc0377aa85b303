/*
 * Runs CopyOriginalSelected against real files, with FakeHost playing the window. A test builds
 * links in a temporary directory, lists and selects them through Show, runs the action, and then
 * checks the disk along with the rows, boxes and counters the host gathered. Show takes each
 * record's size, id and times from the disk at that moment, so a test that needs a stale record
 * changes the file after Show. Failures come from an immutable directory or from an operation
 * swapped in through ScopedOps, which has to stay alive while the action runs.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "actions/CopyAction.h"
#include "actions/Ops.h"
#include "platform/Shortcut.h"
#include "tests/actions/FakeHost.h"
#include "tests/actions/Fixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::actions;
using tspot::test::DiskDir;
using tspot::test::FakeHost;
using tspot::test::Immutable;
using tspot::test::Inode;
using tspot::test::LinkText;
using tspot::test::Names;
using tspot::test::ReadFile;
using tspot::test::TempDir;
using Strings = std::vector<std::string>;

// The target with a mode and a time of its own, so that the copy can be seen to keep them.
std::string Target(const TempDir& t, const std::string& rel) {
  std::string p = t.write(rel, "contents");
  ::chmod(p.c_str(), 0640);
  // Access time 1000 s, modification time 2000 s and 500 ns. The odd nanoseconds expose a copy
  // that keeps whole seconds only, and the times are set last because writing the file would reset
  // them.
  struct timespec times[2] = {{1000, 0}, {2000, 500}};
  ::utimensat(AT_FDCWD, p.c_str(), times, 0);
  return p;
}

// The mode and time expected here are the constants set in Target, so the target has to come from
// that helper. LStat does not follow links, so a symbolic link still in place fails the
// regular-file check instead of passing as its target. A different inode together with a link
// count of 1 rules out a hard link.
void ExpectCopyOf(const std::string& copy, const std::string& target) {
  auto c = tspot::platform::LStat(copy);
  ASSERT_TRUE(c && S_ISREG(c->st_mode)) << copy;
  EXPECT_NE(c->st_ino, Inode(target));
  EXPECT_EQ(c->st_nlink, 1u);
  EXPECT_EQ(ReadFile(copy), ReadFile(target));
  EXPECT_EQ(c->st_mode & 07777, 0640u);
  EXPECT_EQ(c->st_mtim.tv_sec, 2000);
  EXPECT_EQ(c->st_mtim.tv_nsec, 500);
}

TEST(CopyAction, EveryKindOfLinkBecomesAnIndependentCopy) {
  TempDir t;
  std::string x = Target(t, "x.txt");
  // The byte 0xFE cannot occur in UTF-8, so this name survives only if paths are handled as raw
  // bytes.
  ASSERT_EQ(::symlink(x.c_str(), (t / "s\xfe").c_str()), 0);
  ASSERT_EQ(::link(x.c_str(), (t / "h").c_str()), 0);
  ASSERT_EQ(tspot::platform::CreateShortcut(x, t / "c.txt.lnk"), 0);
  FakeHost h;
  h.Show({t / "c.txt.lnk", t / "h", t / "s\xfe", x}, {true, true, true, false});
  CopyOriginalSelected(h);
  EXPECT_TRUE(h.shown.empty()) << h.Texts()[0];
  // The shortcut's copy drops the ".lnk" and becomes c.txt, while the other two copies take over
  // the name of the link they replace.
  for (const std::string& p : {t / "c.txt", t / "h", t / "s\xfe"}) ExpectCopyOf(p, x);
  EXPECT_EQ(Names(t.path()), (Strings{"c.txt", "h", "s\xfe", "x.txt"}));
  EXPECT_EQ(h.Captions(), (Strings{t / "c.txt", t / "h", t / "s\xfe", x}));
  for (int r = 0; r < 3; ++r) {
    // Kind 0 with a target equal to its own path is how a record looks once its file stands for
    // itself. Without this update the next run would take the copy for a link again.
    EXPECT_EQ(h.rows[r].image, 0);
    EXPECT_EQ(h.Info(r).Kind(), 0);
    EXPECT_EQ(h.Info(r).Target(), h.Info(r).Path());
    EXPECT_TRUE(h.rows[r].selected);
  }
  // The records now describe the copies: a second run finds nothing to do and refuses nothing.
  EXPECT_EQ(h.steps.size(), 3u);
  CopyOriginalSelected(h);
  EXPECT_TRUE(h.shown.empty());
  // The step count stays at 3 because the second run copies nothing, yet the refresh count goes
  // from 1 to 2: a run without work still refreshes.
  EXPECT_EQ(h.steps.size(), 3u);
  EXPECT_EQ(h.refreshes, 2);
}

// All three rows are selected, but x is no link and the other two point at a path that does not
// exist. They are skipped without a box, and the run still ends normally, with one release and one
// advance to the next group.
TEST(CopyAction, PlainFilesAndMissingTargetsArePassedOver) {
  TempDir t;
  std::string x = Target(t, "x");
  ASSERT_EQ(tspot::platform::CreateShortcut(t / "gone", t / "dead.lnk"), 0);
  ASSERT_EQ(::symlink((t / "gone").c_str(), (t / "dead").c_str()), 0);
  FakeHost h;
  h.autoAdvance = true;
  h.Show({x, t / "dead.lnk", t / "dead"}, {true, true, true});
  CopyOriginalSelected(h);
  EXPECT_TRUE(h.shown.empty());
  EXPECT_EQ(Names(t.path()), (Strings{"dead", "dead.lnk", "x"}));
  EXPECT_EQ(h.releases, 1);
  EXPECT_EQ(h.nextGroups, 1);
}

// The copy for y.txt.lnk would have to be called y.txt, which is in use. Both the other file and
// the shortcut must survive, so the shortcut may go only after its copy has succeeded.
TEST(CopyAction, ATakenNameIsRefusedAndNothingIsLost) {
  TempDir t;
  std::string x = Target(t, "x");
  t.write("y.txt", "someone's");
  ASSERT_EQ(tspot::platform::CreateShortcut(x, t / "y.txt.lnk"), 0);
  FakeHost h;
  h.Show({t / "y.txt.lnk"}, {true});
  CopyOriginalSelected(h);
  EXPECT_EQ(h.Texts(), Strings{"Couldn't copy\n" + x + "\nto\n" + t / "y.txt" + "\n\nFile exists"});
  EXPECT_TRUE(h.StopRequested);
  EXPECT_EQ(h.refreshes, 0);
  EXPECT_EQ(ReadFile(t / "y.txt"), "someone's");
  EXPECT_EQ(tspot::platform::ShortcutTarget(t / "y.txt.lnk"), x);
  EXPECT_EQ(Names(t.path()), (Strings{"x", "y.txt", "y.txt.lnk"}));
}

TEST(CopyAction, AFailedCopyLeavesTheLinkAsItWas) {
  TempDir t;
  std::string x = Target(t, "x");
  t.mkdir("ro");
  ASSERT_EQ(::symlink(x.c_str(), (t / "ro/s").c_str()), 0);
  FakeHost h;
  h.Show({t / "ro/s"}, {true});
  // Made immutable only after the link exists, since such a directory accepts no new entries.
  // Where the flag cannot be set, a copy operation returning EPERM takes its place, and both
  // routes give the same "Operation not permitted" text. The optional keeps the injected
  // operations active until the test ends.
  Immutable ro(t / "ro");
  std::optional<ScopedOps> inject;
  if (!ro.ok()) {
    Ops o = SystemOps();
    o.copy = [](auto&, auto&, auto, auto) { return EPERM; };
    inject.emplace(h, o);
  }
  CopyOriginalSelected(h);
  EXPECT_EQ(h.Texts(),
            Strings{"Couldn't copy\n" + x + "\nto\n" + t / "ro/s" + "\n\nOperation not permitted"});
  EXPECT_TRUE(h.StopRequested);
  EXPECT_EQ(LinkText(t / "ro/s"), x);
  EXPECT_EQ(Names(t / "ro"), Strings{"s"});
}

TEST(CopyAction, AShortcutThatCannotBeDeletedStaysAndTheCopyGoes) {
  TempDir t;
  std::string x = Target(t, "x");
  ASSERT_EQ(tspot::platform::CreateShortcut(x, t / "y.lnk"), 0);
  FakeHost h;
  h.recycle = true;
  h.Show({t / "y.lnk"}, {true});
  Ops o = SystemOps();
  // The expected box shows the text stored in *m, not the system's wording for EIO, so a trash
  // operation that fails should fill in its message.
  o.trash = [](const std::string&, std::string* m, tspot::platform::TrashEntry*) {
    *m = "Unable to find or create trash directory";
    return EIO;
  };
  {
    ScopedOps scoped(h, o);
    CopyOriginalSelected(h);
  }
  EXPECT_EQ(h.Texts(), Strings{"Couldn't move to the trash\n" + t / "y.lnk" +
                               "\n\nUnable to find or create trash directory"});
  EXPECT_TRUE(h.StopRequested);
  // No file named y may remain: a copy made before the shortcut failed to go has to be taken away
  // again, or the user would be left with both.
  EXPECT_EQ(Names(t.path()), (Strings{"x", "y.lnk"}));
  EXPECT_EQ(h.rows[0].caption, t / "y.lnk");
}

TEST(CopyAction, ATargetChangedSinceTheSearchIsRefused) {
  TempDir t;
  std::string x = Target(t, "x");
  ASSERT_EQ(::symlink(x.c_str(), (t / "s").c_str()), 0);
  FakeHost h;
  h.Show({t / "s"}, {true});
  // "CONTENTS" is as long as "contents", 8 bytes, so the size alone does not reveal the change.
  // The modification time does, as it moves away from the 2000 s that Show recorded.
  t.write("x", "CONTENTS");
  CopyOriginalSelected(h);
  EXPECT_EQ(h.Texts(), Strings{t / "s" + "\nhas changed since the search and was left as it is"});
  EXPECT_TRUE(h.StopRequested);
  EXPECT_EQ(LinkText(t / "s"), x);
}

TEST(CopyAction, TheCopyKeepsExtendedAttributesAndAccessLists) {
  DiskDir d;  // a disk volume: /dev/shm may not hold user attributes
  const std::string x = d.write("x", "data");
  struct Attr {
    const char* name;
    std::string value;
  };
  // An access list giving user 12345 read access (the kernel's binary form: a header, then
  // entries of tag, permissions, id).
  std::string acl("\x02\x00\x00\x00", 4);
  auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
    acl.append(reinterpret_cast<const char*>(&tag), 2);
    acl.append(reinterpret_cast<const char*>(&perm), 2);
    acl.append(reinterpret_cast<const char*>(&id), 4);
  };
  // Linux wants the entries in this order and insists on a mask once a named user is present. At 8
  // bytes an entry, the value is 4 + 5 * 8 = 44 bytes, well within the 256-byte buffer used to
  // read it back.
  entry(0x01, 6, 0xFFFFFFFF);  // owner rw
  entry(0x02, 4, 12345);       // user 12345 r
  entry(0x04, 4, 0xFFFFFFFF);  // group r
  entry(0x10, 4, 0xFFFFFFFF);  // mask r
  entry(0x20, 0, 0xFFFFFFFF);  // other none
  const Attr attrs[] = {{"user.origin", "camera"}, {"system.posix_acl_access", acl}};
  for (const Attr& a : attrs) {
    if (::setxattr(x.c_str(), a.name, a.value.data(), a.value.size(), 0) != 0)
      GTEST_SKIP() << a.name << " cannot be set here: " << std::strerror(errno);
  }
  ASSERT_EQ(::symlink(x.c_str(), (d / "s").c_str()), 0);
  FakeHost h;
  h.Show({d / "s"}, {true});
  CopyOriginalSelected(h);
  ASSERT_TRUE(h.shown.empty()) << h.Texts()[0];
  // getxattr follows symbolic links, so if s were still a link the loop below would read x's own
  // attributes and pass without any copy.
  ASSERT_EQ(LinkText(d / "s"), "");
  for (const Attr& a : attrs) {
    char buf[256];
    ssize_t n = ::getxattr((d / "s").c_str(), a.name, buf, sizeof buf);
    ASSERT_GE(n, 0) << a.name << ": " << std::strerror(errno);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), a.value) << a.name;
  }
}

}  // namespace

namespace {

// A symbolic link whose name ends in ".lnk" is not a shortcut: its copy keeps the name.
TEST(CopyAction, ASymbolicLinkNamedLikeAShortcutKeepsItsName) {
  TempDir t;
  std::string x = Target(t, "x");
  ASSERT_EQ(::symlink(x.c_str(), (t / "s.lnk").c_str()), 0);
  FakeHost h;
  h.Show({t / "s.lnk", x}, {true, false});
  // FakeHost::Add looks at the extension before the link type, so it recorded s.lnk as a shortcut.
  // The record is rewritten as a symbolic link, with size, id and times taken from x itself,
  // because a mismatch there would count as a target changed since the search.
  auto& f = h.Info(0);  // the fake lists by name; a scan tells a symbolic link by its entry
  f.SetKind(tspot::engine::kSymlink);
  f.SetTarget(x);
  auto st = tspot::platform::Stat(x);
  f.Size = st->st_size;
  f.Id = tspot::platform::IdOf(*st);
  f.MTime = tspot::platform::MTimeNs(*st);
  f.CTime = tspot::platform::CTimeNs(*st);
  CopyOriginalSelected(h);
  EXPECT_TRUE(h.shown.empty()) << h.Texts()[0];
  EXPECT_EQ(Names(t.path()), (Strings{"s.lnk", "x"}));
  ExpectCopyOf(t / "s.lnk", x);
}

}  // namespace
