// Undo of journaled runs: it acts only on what the disk proves the run made, gives back the
// replaced file as it was, leaves failed steps for a later undo and takes back steps begun
// without an outcome.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "actions/Batch.h"
#include "actions/DryRun.h"
#include "actions/Journal.h"
#include "actions/Undo.h"
#include "actions/UndoProof.h"
#include "tests/actions/Fixture.h"
#include "tests/actions/Journaled.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::actions;
using tspot::test::DiskDir;
using tspot::test::Exists;
using tspot::test::Inode;
using tspot::test::ReadFile;
using tspot::test::TempDir;

using tspot::test::Journaled;

namespace journal_edits {

using tspot::actions::JournalLine;

// Rewrites the journal with `edit` applied to the outcome of the step of `path`.
void EditStep(const std::string& journalPath, const std::string& path,
              const std::function<void(JournalLine&)>& edit) {
  std::string out;
  for (const auto& rec : Journal::Read(journalPath).records) {
    JournalLine r = rec;
    if (r.Str("type") == "step" && r.Str("path") == path) edit(r);
    out += r.Text() + "\n";
  }
  std::ofstream(journalPath, std::ios::trunc) << out;
}

void SetId(JournalLine& r, const std::string& prefix, const std::string& file) {
  struct stat st;
  ASSERT_EQ(::lstat(file.c_str(), &st), 0) << file;
  r.SetInt(prefix + "Dev", static_cast<int64_t>(st.st_dev));
  r.SetInt(prefix + "Ino", static_cast<int64_t>(st.st_ino));
}

}  // namespace journal_edits

// A journal line is a claim, not an order: one edited to name other files, with their
// identities, makes neither the undo nor its dry run touch them.
TEST(Undo, AnEditedLineNeverMakesTheUndoTouchAnotherFile) {
  using journal_edits::SetId;
  struct Case {
    const char* name;
    BatchMode mode;
    bool recycle;
    // Points the record of b/one at the victims.
    std::function<void(JournalLine&, const std::string& victim, const std::string& other,
                       const std::string& dir)>
        edit;
  };
  const std::vector<Case> cases = {
      {"shortcut naming a victim as the shortcut", BatchMode::Shortcut, false,
       [](JournalLine& r, const std::string& v, const std::string&, const std::string&) {
         r.Set("newPath", v);
         SetId(r, "made", v);
       }},
      {"symbolic link naming a victim as the link", BatchMode::SymLink, false,
       [](JournalLine& r, const std::string& v, const std::string&, const std::string&) {
         r.Set("path", v);
         r.Set("newPath", v);
         SetId(r, "made", v);
       }},
      {"hard link naming a victim as the link and the kept file", BatchMode::HardLink, false,
       [](JournalLine& r, const std::string& v, const std::string&, const std::string& dir) {
         r.Set("path", dir + "/b/free name");
         r.Set("newPath", v);
         SetId(r, "made", v);
         SetId(r, "kept", v);
       }},
      {"deletion naming victims as the trash entry and its info", BatchMode::Delete, true,
       [](JournalLine& r, const std::string& v, const std::string& o, const std::string&) {
         r.Set("trashFile", v);
         r.Set("trashInfo", o);
         SetId(r, "trash", v);
       }},
      {"deletion naming another trash entry's info", BatchMode::Delete, true,
       [](JournalLine& r, const std::string&, const std::string&, const std::string&) {
         const std::string info = r.Str("trashInfo");
         r.Set("trashInfo", info.substr(0, info.rfind('/') + 1) + "other.trashinfo");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journaled j;
    j.host.recycle = c.recycle;
    ASSERT_FALSE(RunBatch(j.host, c.mode).stopped);
    const std::string victim = j.d.write("victim", "precious");
    const std::string other = j.d.write("other", "also precious");
    const std::string path = j.d / "b/one";
    journal_edits::EditStep(j.journalPath, path, [&](JournalLine& r) {
      c.edit(r, victim, other, j.d.path());
      // An info file elsewhere, naming the recorded path, proves nothing either.
      if (c.mode == BatchMode::Delete &&
          r.Str("trashInfo").find("other.trashinfo") != std::string::npos)
        j.d.write("other.trashinfo", "[Trash Info]\nPath=" + path + "\n");
    });
    const UndoPlan plan = j.Plan();
    for (const bool dry : {true, false}) {
      std::vector<UndoOutcome> outcomes;
      RunUndo(plan, dry ? nullptr : j.journal.get(), dry ? DryRunOps() : SystemOps(),
              [&](const UndoOutcome& o) { outcomes.push_back(o); });
      ASSERT_EQ(outcomes.size(), 3u);
      int left = 0;
      for (const auto& o : outcomes)
        if (!o.done) {
          ++left;
          EXPECT_TRUE(o.forGood) << o.text;
          EXPECT_NE(o.text.find("left alone"), std::string::npos) << o.text;
        }
      EXPECT_EQ(left, 1) << (dry ? "dry run" : "undo");
      EXPECT_EQ(ReadFile(victim), "precious");
      EXPECT_EQ(ReadFile(other), "also precious");
    }
  }
}

// Undo gives back the file that was replaced, not a copy of the kept one: its owner, group,
// mode, times and extended attributes; with the trash, the very file (its inode) from there.
TEST(Undo, UndoGivesBackTheReplacedFileAsItWas) {
  struct Case {
    BatchMode mode;
    bool recycle;
  };
  for (const Case c : {Case{BatchMode::HardLink, false}, Case{BatchMode::SymLink, false},
                       Case{BatchMode::Shortcut, false}, Case{BatchMode::HardLink, true},
                       Case{BatchMode::SymLink, true}, Case{BatchMode::Shortcut, true}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + (c.recycle ? " trash" : ""));
    const std::string note = std::string("a note\0\xff", 8);
    int xattrErr = 0;
    Journaled j([&](const DiskDir& d) {
      const std::string p = d / "b/one";
      ASSERT_EQ(::chown(p.c_str(), 1234, 1235), 0);
      ASSERT_EQ(::chmod(p.c_str(), 0600), 0);
      if (::setxattr(p.c_str(), "user.note", note.data(), note.size(), 0) != 0) xattrErr = errno;
      const struct timespec old[2] = {{1100000000, 5}, {1200000000, 7}};
      ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), old, 0), 0);
    });
    if (xattrErr) GTEST_SKIP() << "no user attributes on this volume: " << std::strerror(xattrErr);
    j.host.recycle = c.recycle;
    const std::string path = j.d / "b/one";
    const ino_t ino = Inode(path);
    ASSERT_FALSE(RunBatch(j.host, c.mode).stopped);
    ASSERT_NE(Inode(path), ino);

    const UndoResult r = j.Undo();
    EXPECT_EQ(r.done, 3);
    j.ExpectAllBack();
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 1235u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 7);
    EXPECT_EQ(st.st_nlink, 1u);
    char value[64];
    const ssize_t n = ::getxattr(path.c_str(), "user.note", value, sizeof value);
    EXPECT_EQ(n >= 0 ? std::string(value, static_cast<size_t>(n)) : "", note);
    if (c.recycle) {
      EXPECT_EQ(Inode(path), ino);
    }
    // The kept file is as it was.
    ASSERT_EQ(::lstat((j.d / "a/one").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(::getxattr((j.d / "a/one").c_str(), "user.note", value, sizeof value), -1);
  }
}

// An undo that fails (a full volume) leaves its steps for a later undo; a step whose link is
// gone is settled, so that it never holds the run back.
TEST(Undo, AFailedUndoCanBeTriedAgainAndOnlyWhatWasUndoneIsMarkedSo) {
  Journaled j;
  ASSERT_FALSE(RunBatch(j.host, BatchMode::HardLink).stopped);
  ASSERT_EQ(::unlink((j.d / "b/two").c_str()), 0);  // the user takes one link away
  Ops full = SystemOps();
  full.copy = [](const std::string&, const std::string&, const tspot::platform::FileId*,
                 tspot::platform::FileId*) { return ENOSPC; };
  std::vector<UndoOutcome> outcomes;
  UndoResult r = RunUndo(j.Plan(), j.journal.get(), full,
                         [&](const UndoOutcome& o) { outcomes.push_back(o); });
  EXPECT_EQ(r.done, 0);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.gone, 1);
  for (const auto& o : outcomes)
    if (!o.forGood) {
      EXPECT_NE(o.text.find(std::strerror(ENOSPC)), std::string::npos) << o.text;
    }
  EXPECT_EQ(Inode(j.d / "b/one"), Inode(j.d / "a/one"));

  // The same run again, with the two steps that failed.
  const UndoPlan again = j.Plan();
  ASSERT_EQ(again.steps.size(), 2u);
  r = j.Undo();
  EXPECT_EQ(r.done, 2);
  EXPECT_EQ(r.left + r.gone, 0);
  EXPECT_NE(Inode(j.d / "b/one"), Inode(j.d / "a/one"));
  EXPECT_EQ(ReadFile(j.d / "c/one \xff copy"), "first group");
  EXPECT_FALSE(LastRun(Journal::Read(j.journalPath)).has_value());
}

// A crash between a step's change and its outcome record leaves an intent alone in the journal;
// the undo takes the step back from what the disk holds.
TEST(Undo, AStepBegunWithoutOutcomeIsUndoneFromWhatTheDiskHolds) {
  struct Crash {};
  struct Case {
    const char* name;
    BatchMode mode;
    bool recycle;
    // The file calls, crashing at one point of the step of b/one.
    std::function<void(Ops&, const std::string& path)> crash;
  };
  auto after = [](auto call) {
    return [call](const auto&... args) -> int {
      const int err = call(args...);
      throw Crash{};
      return err;
    };
  };
  const std::vector<Case> cases = {
      {"hard link: crash once set aside", BatchMode::HardLink, false,
       [](Ops& o, const std::string& p) {
         o.hardLink = [p, real = o.hardLink](const std::string& e, const std::string& n) {
           if (n == p) throw Crash{};
           return real(e, n);
         };
       }},
      {"hard link: crash once linked", BatchMode::HardLink, false,
       [after](Ops& o, const std::string& p) {
         o.hardLink = [p, after, real = o.hardLink](const std::string& e, const std::string& n) {
           return n == p ? after(real)(e, n) : real(e, n);
         };
       }},
      {"hard link: crash once the backup is gone", BatchMode::HardLink, false,
       [after](Ops& o, const std::string& p) {
         o.remove = [p, after, real = o.remove](const std::string& n) {
           return n == p + ".backup" ? after(real)(n) : real(n);
         };
       }},
      {"shortcut: crash once made", BatchMode::Shortcut, false,
       [after](Ops& o, const std::string& p) {
         o.shortcut = [p, after, real = o.shortcut](const std::string& t, const std::string& n) {
           return n == p + ".lnk" ? after(real)(t, n) : real(t, n);
         };
       }},
      {"delete: crash once in the trash", BatchMode::Delete, true,
       [after](Ops& o, const std::string& p) {
         o.trash = [p, after, real = o.trash](const std::string& n, std::string* m,
                                              tspot::platform::TrashEntry* w) {
           return n == p ? after(real)(n, m, w) : real(n, m, w);
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journaled j;
    j.host.recycle = c.recycle;
    const std::string path = j.d / "b/one";
    const ino_t ino = Inode(path);
    Ops ops = SystemOps();
    c.crash(ops, path);
    {
      ScopedOps scoped(j.host, ops);
      EXPECT_THROW(RunBatch(j.host, c.mode), Crash);
    }
    const UndoPlan plan = j.Plan();
    ASSERT_EQ(plan.Count(UndoStep::Interrupted), 1);
    EXPECT_NE(UndoQuestion(plan).find("begun with no outcome"), std::string::npos);
    std::vector<UndoOutcome> outcomes;
    const UndoResult r = j.Undo(&outcomes);
    EXPECT_EQ(r.left + r.gone, 0);
    for (const auto& o : outcomes) EXPECT_TRUE(o.done) << o.path << ": " << o.text;
    j.ExpectAllBack();
    EXPECT_FALSE(Exists(path + ".backup"));
    EXPECT_FALSE(Exists(path + ".lnk"));
    EXPECT_NE(Inode(path), Inode(j.d / "a/one"));
    if (c.mode == BatchMode::Delete ||
        std::string(c.name).find("backup is gone") == std::string::npos) {
      EXPECT_EQ(Inode(path), ino);  // the file itself, not a copy
    }
    EXPECT_FALSE(LastRun(Journal::Read(j.journalPath)).has_value());
  }
}

// A step that fails after its intent was written, and puts the file back, changed nothing: the
// journal says so, and neither the listing nor an undo takes it for an interrupted step. One
// whose file could not be put back stays open for the undo.
TEST(Undo, AStepThatFailedAndPutTheFileBackLeavesNothingToUndo) {
  for (const bool putBack : {true, false}) {
    SCOPED_TRACE(putBack ? "put back" : "left under its backup name");
    Journaled j;
    const std::string path = j.d / "b/one";
    const ino_t ino = Inode(path);
    Ops ops = SystemOps();
    ops.hardLink = [path, real = ops.hardLink](const std::string& e, const std::string& n) {
      return n == path ? EPERM : real(e, n);
    };
    if (!putBack)
      ops.rename = [path, real = ops.rename](const std::string& from, const std::string& to) {
        return to == path ? EACCES : real(from, to);
      };
    {
      ScopedOps scoped(j.host, ops);
      RunBatch(j.host, BatchMode::HardLink);
    }
    bool abandoned = false;
    for (const auto& rec : Journal::Read(j.journalPath).records)
      abandoned = abandoned || (rec.Str("type") == "abandoned" && rec.Str("path") == path);
    EXPECT_EQ(abandoned, putBack);
    if (putBack) {
      EXPECT_EQ(Inode(path), ino);
      EXPECT_FALSE(LastRun(Journal::Read(j.journalPath)).has_value());
    } else {
      ASSERT_TRUE(Exists(path + ".backup"));
      const UndoPlan plan = j.Plan();
      EXPECT_EQ(plan.Count(UndoStep::Interrupted), 1);
      j.Undo();
      EXPECT_EQ(Inode(path), ino);
      EXPECT_FALSE(Exists(path + ".backup"));
    }
  }
}

// Files are known by the file system's lasting identity, not by the device number, which
// changes between boots; journals written before that identity was recorded still work.
TEST(Undo, UndoKnowsFilesByTheFileSystemNotByTheDeviceNumber) {
  struct Case {
    const char* name;
    bool shiftDevices;  // as after a reboot that numbered the devices anew
    bool dropIdentity;  // as in a journal of an older version
    int done;
  };
  for (const BatchMode mode : {BatchMode::HardLink, BatchMode::Delete}) {
    for (const Case c :
         {Case{"after a reboot", true, false, 3}, Case{"an older journal", false, true, 3},
          Case{"an older journal after a reboot", true, true, 0}}) {
      SCOPED_TRACE(std::string(c.name) + (mode == BatchMode::Delete ? ", delete" : ", hard link"));
      Journaled j;
      j.host.recycle = mode == BatchMode::Delete;
      ASSERT_FALSE(RunBatch(j.host, mode).stopped);
      std::string out;
      for (const auto& rec : Journal::Read(j.journalPath).records) {
        JournalLine r;
        for (const char* key :
             {"type", "run", "seq", "time", "action", "from", "op", "path", "newPath", "target",
              "kept", "trashed", "trashFile", "trashInfo", "keptSize", "keptMTime", "itemMTime"})
          r.CopyField(rec, key);
        for (const std::string p : {"item", "kept", "made", "trash", "entry"}) {
          r.CopyField(rec, p + "Ino");
          if (!c.dropIdentity) r.CopyField(rec, p + "Fs");
          if (rec.Has(p + "Dev"))
            r.SetInt(p + "Dev", rec.Int(p + "Dev") + (c.shiftDevices ? 7 : 0));
        }
        out += r.Text() + "\n";
      }
      std::ofstream(j.journalPath, std::ios::trunc) << out;
      const UndoResult r = j.Undo();
      EXPECT_EQ(r.done, c.done);
      if (c.done == 3) j.ExpectAllBack();
    }
  }
}

// Contents written after a hard link through either name are newer than the file's own
// recorded time: the undo separates them with their current times, never the older one (a
// tool that goes by times would skip them).
TEST(Undo, UndoNeverPutsAnOlderTimeOnNewerContents) {
  for (const bool recycle : {false, true}) {
    SCOPED_TRACE(recycle ? "trash" : "deleted");
    Journaled j;
    j.host.recycle = recycle;
    ASSERT_FALSE(RunBatch(j.host, BatchMode::HardLink).stopped);
    const std::string path = j.d / "b/two";  // its own time was 1000000000
    ASSERT_EQ(Inode(path), Inode(j.d / "a/two"));
    std::ofstream(path, std::ios::trunc) << "edited since";
    struct stat edited;
    ASSERT_EQ(::stat(path.c_str(), &edited), 0);

    std::vector<UndoOutcome> outcomes;
    const UndoResult r = j.Undo(&outcomes);
    EXPECT_EQ(r.done, 3);
    EXPECT_EQ(ReadFile(path), "edited since");
    EXPECT_NE(Inode(path), Inode(j.d / "a/two"));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(tspot::platform::MTimeNs(st), tspot::platform::MTimeNs(edited));
    bool told = false;
    for (const auto& o : outcomes)
      told = told || (o.path == path && o.text.find("changed since") != std::string::npos);
    EXPECT_TRUE(told);
  }
}

// A trash entry is proven by its place and its information file: a volume's trash names the
// original path relative to the volume's top, escaped as a URL.
TEST(Undo, ATrashEntryIsProvenByItsPlaceAndItsInformation) {
  TempDir t;
  const std::string original = t / "sub/a b%";
  struct Case {
    const char* trash;     // the trash folder, under t
    const char* pathLine;  // its info's Path= value; %T stands for t
    bool proven;
  };
  for (const Case c :
       {Case{".Trash-0", "sub/a%20b%25", true}, Case{".Trash/0", "sub/a%20b%25", true},
        Case{"home/Trash", "%T/sub/a%20b%25", true}, Case{".Trash-0", "sub/other", false},
        Case{".Trash-0", "sub/a%2", false}, Case{"not-a-trash", "sub/a%20b%25", false},
        Case{".Trash-x", "sub/a%20b%25", false}}) {
    SCOPED_TRACE(std::string(c.trash) + " " + c.pathLine);
    std::string line = c.pathLine;
    if (line.rfind("%T", 0) == 0) line = t.path() + line.substr(2);
    const std::string file = t.write(std::string(c.trash) + "/files/a b%", "x");
    const std::string info =
        t.write(std::string(c.trash) + "/info/a b%.trashinfo",
                "[Trash Info]\nPath=" + line + "\nDeletionDate=2026-12-16T08:00:00\n");
    struct stat st;
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    JournalLine rec;
    rec.SetInt("trashDev", static_cast<int64_t>(st.st_dev));
    rec.SetInt("trashIno", static_cast<int64_t>(st.st_ino));
    auto is = [&](const std::string& o) { return o == original; };
    EXPECT_EQ(ProveTrashEntry(rec, file, info, is).empty(), c.proven)
        << ProveTrashEntry(rec, file, info, is);
    // Another info file of the same trash proves nothing.
    const std::string other =
        t.write(std::string(c.trash) + "/info/b.trashinfo", "[Trash Info]\nPath=" + line + "\n");
    EXPECT_FALSE(ProveTrashEntry(rec, file, other, is).empty());
    ::unlink(file.c_str());
    ::unlink(info.c_str());
    ::unlink(other.c_str());
  }
}
}  // namespace
