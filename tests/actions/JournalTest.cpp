#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "actions/Batch.h"
#include "actions/DryRun.h"
#include "actions/Journal.h"
#include "actions/Undo.h"
#include "tests/actions/Fixture.h"
#include "tests/actions/Journaled.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::actions;
using tspot::test::DiskDir;
using tspot::test::Exists;
using tspot::test::Inode;
using tspot::test::LinkText;
using tspot::test::Names;
using tspot::test::ReadFile;
using tspot::test::TempDir;

using tspot::test::Journaled;

TEST(Journal, BatchDeleteToTheTrashThenUndoGivesEveryFileBack) {
  Journaled j;
  j.host.recycle = true;
  ASSERT_FALSE(RunBatch(j.host, BatchMode::Delete).stopped);
  ASSERT_EQ(j.host.steps.size(), 3u);
  EXPECT_FALSE(Exists(j.d / "b/one"));

  // The journal holds one run with one record per file, each naming its trash entry.
  const UndoPlan plan = j.Plan();
  EXPECT_EQ(plan.action, "Batch: delete all");
  ASSERT_EQ(plan.steps.size(), 3u);
  EXPECT_EQ(plan.Count(UndoStep::FromTrash), 3);
  for (const auto& s : plan.steps) {
    EXPECT_TRUE(Exists(s.record.Str("trashFile")));
    EXPECT_TRUE(Exists(s.record.Str("trashInfo")));
  }

  const UndoResult r = j.Undo();
  EXPECT_EQ(r.done, 3);
  EXPECT_EQ(r.left, 0);
  EXPECT_TRUE(r.journalError.empty());
  j.ExpectAllBack();
  for (const auto& s : plan.steps) {
    EXPECT_FALSE(Exists(s.record.Str("trashFile")));
    EXPECT_FALSE(Exists(s.record.Str("trashInfo")));
  }
  // The run is recorded as undone: there is nothing more to undo.
  EXPECT_FALSE(LastRun(Journal::Read(j.journalPath)).has_value());
}

TEST(Journal, HardLinkBatchThenUndoGivesSeparateFilesWithEqualContents) {
  Journaled j;
  ASSERT_FALSE(RunBatch(j.host, BatchMode::HardLink).stopped);
  EXPECT_EQ(Inode(j.d / "b/two"), Inode(j.d / "a/two"));

  const UndoResult r = j.Undo();
  EXPECT_EQ(r.done, 3);
  j.ExpectAllBack();
  for (const char* rel : {"a/one", "b/one", "c/one \xff copy", "a/two", "b/two"}) {
    struct stat st;
    ASSERT_EQ(::lstat((j.d / rel).c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u) << rel;
  }
  EXPECT_NE(Inode(j.d / "b/one"), Inode(j.d / "a/one"));
  EXPECT_NE(Inode(j.d / "b/two"), Inode(j.d / "a/two"));
  // The file's own modification time comes back with it.
  struct stat st;
  ASSERT_EQ(::stat((j.d / "b/two").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
}

// Undo never overwrites: a name taken since (or a link that is no longer ours) is left as it
// is, and so is what the run left of the file.
TEST(Journal, AnUndoWhoseNameIsTakenSinceLeavesBothFiles) {
  // A name taken beside what the run made can be freed and the undo tried again; a symbolic
  // link replaced by someone's file is no longer what the run made, for good.
  struct Case {
    BatchMode mode;
    bool recycle;
    bool forGood;
  };
  for (const Case c : {Case{BatchMode::Delete, true, false}, Case{BatchMode::SymLink, false, true},
                       Case{BatchMode::Shortcut, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Journaled j;
    j.host.recycle = c.recycle;
    ASSERT_FALSE(RunBatch(j.host, c.mode).stopped);
    // Someone puts a file of their own under the name b/one.
    const std::string taken = j.d / "b/one";
    ::unlink(taken.c_str());
    j.d.write("b/one", "someone else's");
    std::vector<UndoOutcome> outcomes;
    const UndoResult r = j.Undo(&outcomes);
    EXPECT_EQ(r.left, c.forGood ? 0 : 1);
    EXPECT_EQ(r.gone, c.forGood ? 1 : 0);
    EXPECT_EQ(r.done, 2);
    EXPECT_EQ(ReadFile(taken), "someone else's");
    for (const auto& o : outcomes) {
      if (!o.done) {
        EXPECT_EQ(o.path, taken);
      }
    }
    if (c.mode == BatchMode::Delete) {
      // The old file stays in the trash.
      bool inTrash = false;
      for (const auto& rec : Journal::Read(j.journalPath).records)
        if (rec.Str("type") == "step" && rec.Str("path") == taken)
          inTrash = ReadFile(rec.Str("trashFile")) == "first group";
      EXPECT_TRUE(inTrash);
    }
    if (c.mode == BatchMode::Shortcut) {
      EXPECT_FALSE(Exists(j.d / "b/two.lnk"));
      EXPECT_TRUE(Exists(j.d / "b/one.lnk"));
    }
  }
}

TEST(Journal, ADeletionForGoodIsToldBeforeTheUndoAndADryRunJournalsNothing) {
  Journaled j;
  ASSERT_FALSE(RunBatch(j.host, BatchMode::Delete, /*dryRun=*/true).stopped);
  EXPECT_FALSE(Exists(j.journalPath));

  ASSERT_FALSE(RunBatch(j.host, BatchMode::Delete).stopped);
  const UndoPlan plan = j.Plan();
  EXPECT_EQ(plan.Count(UndoStep::Lost), 3);
  EXPECT_NE(UndoQuestion(plan).find("3 files were deleted for good and cannot come back"),
            std::string::npos);
  const UndoResult r = j.Undo();
  EXPECT_EQ(r.cannot, 3);
  EXPECT_EQ(r.done + r.left, 0);
}

TEST(Journal, ADamagedLineIsSkippedWithAWarning) {
  Journaled j;
  ASSERT_FALSE(RunBatch(j.host, BatchMode::HardLink).stopped);
  {
    // A line of nonsense, then a record cut short by a crash (no line end).
    std::ofstream f(j.journalPath, std::ios::app);
    f << "not json at all\n{\"type\":\"step\",\"run\":\"x\",\"pa";
  }
  // The next record starts on a line of its own.
  JournalLine rec;
  rec.Set("type", "note");
  rec.Set("run", "y");
  std::string error;
  ASSERT_EQ(j.journal->Append(rec, &error), 0) << error;

  const Journal::Contents c = Journal::Read(j.journalPath);
  EXPECT_EQ(c.warnings.size(), 2u);
  EXPECT_EQ(c.records.back().Str("type"), "note");
  const auto plan = LastRun(c);
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->steps.size(), 3u);
  EXPECT_EQ(j.Undo().done, 3);
  j.ExpectAllBack();
}

// The journal is written ahead: one that cannot take a record (its folder is a file, or on a
// read-only volume) stops the action before its first change.
TEST(Journal, AJournalThatCannotBeWrittenStopsTheActionBeforeItsFirstChange) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly);
    Journaled j;
    std::string journalPath = j.d / "a/one/not a folder/journal.jsonl";
    const std::string ro = j.state / "ro";
    if (readOnly) {
      ::mkdir(ro.c_str(), 0700);
      if (::mount("none", ro.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0) {
        std::fprintf(stderr, "skipped the read-only volume: mount: %s\n", std::strerror(errno));
        continue;
      }
      journalPath = ro + "/Orlivane/journal.jsonl";
    }
    j.host.SetJournal(std::make_shared<Journal>(journalPath, "test"));
    std::vector<std::string> errors;
    j.host.onMessage = [&](const std::string&, const std::string& text, Buttons) {
      errors.push_back(text);
      return Answer::Ok;
    };
    for (const BatchMode mode : {BatchMode::HardLink, BatchMode::Delete}) {
      j.host.steps.clear();
      errors.clear();
      const BatchResult r = RunBatch(j.host, mode);
      EXPECT_TRUE(r.stopped);
      EXPECT_EQ(j.host.steps.size(), 0u);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find("Couldn't write the action journal"), std::string::npos);
      EXPECT_NE(errors[0].find("was not changed"), std::string::npos);
      j.ExpectAllBack();
      EXPECT_NE(Inode(j.d / "b/two"), Inode(j.d / "a/two"));
    }
    if (readOnly) ::umount2(ro.c_str(), MNT_DETACH);
  }
}

TEST(Journal, RecordsKeepEveryByteAndTheFolderFollowsXdgStateHome) {
  JournalLine rec;
  const std::string odd = std::string("a\"b\\c\n\x01\xff\xc3\xa9/\xf0\x9f\x98\x80", 14);
  rec.Set("path", odd);
  rec.SetInt("n", -42);
  rec.SetBool("b", true);
  const auto back = JournalLine::Parse(rec.Text());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Str("path"), odd);
  EXPECT_EQ(back->Int("n"), -42);
  EXPECT_TRUE(back->Bool("b"));
  EXPECT_EQ(rec.Text().find('\n'), std::string::npos);
  for (const char* bad : {"", "{", "{\"a\":}", "{\"a\":1,}", "[1]", "{\"a\":\"\\udc\"}"})
    EXPECT_FALSE(JournalLine::Parse(bad).has_value()) << bad;

  const char* saved = std::getenv("XDG_STATE_HOME");
  const std::string keep = saved ? saved : "";
  ::setenv("XDG_STATE_HOME", "/x/state", 1);
  EXPECT_EQ(Journal::DefaultPath(), "/x/state/Orlivane/journal.jsonl");
  ::setenv("XDG_STATE_HOME", "relative", 1);
  const char* home = std::getenv("HOME");
  EXPECT_EQ(Journal::DefaultPath(),
            std::string(home ? home : "") + "/.local/state/Orlivane/journal.jsonl");
  if (saved)
    ::setenv("XDG_STATE_HOME", keep.c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

// Lines as earlier versions wrote them read to the same bytes and are written back unchanged:
// stray bytes of a path as \udcXX, valid UTF-8 as it is, control characters escaped.
TEST(Journal, LinesOfEarlierVersionsReadAndWriteTheSame) {
  struct Case {
    std::string line, key, bytes;
  };
  const Case cases[] = {
      {R"({"type":"step","path":"/t/a\udcff\udcfeb","seq":2})", "path",
       "/t/a\xFF\xFE"
       "b"},
      {"{\"path\":\"/t/caf\xC3\xA9 \\udcc3\",\"trashed\":false}", "path", "/t/caf\xC3\xA9 \xC3"},
      {R"({"e":"q\"\\\n\t\r\u0001\u001f","n":-9223372036854775807})", "e", "q\"\\\n\t\r\x01\x1F"},
      {R"({"\udcffkey":"v"})", "\xFFkey", "v"},
      {R"({})", "none", ""},
  };
  for (const Case& c : cases) {
    const auto rec = JournalLine::Parse(c.line);
    ASSERT_TRUE(rec.has_value()) << c.line;
    EXPECT_EQ(rec->Str(c.key), c.bytes) << c.line;
    EXPECT_EQ(rec->Text(), c.line);
  }
  const auto rec = JournalLine::Parse(cases[2].line);
  EXPECT_EQ(rec->Int("n"), -9223372036854775807);
}

// Only a flat object of strings, integers within int64_t and booleans is a record; a key
// given twice keeps its first place and its last value.
TEST(Journal, LineReaderTakesFlatRecordsOnly) {
  for (const char* bad :
       {R"({"a":1.5})", R"({"a":1e3})", R"({"a":null})", R"({"a":[1]})", R"({"a":{"b":1}})",
        R"({"a":9223372036854775808})", R"({"a":"\udc7f"})", R"({"a":1} {)", R"("text")"})
    EXPECT_FALSE(JournalLine::Parse(bad).has_value()) << bad;
  const auto rec = JournalLine::Parse(R"( {"a":1, "b":"x" ,"a":true} )");
  ASSERT_TRUE(rec.has_value());
  EXPECT_TRUE(rec->Bool("a"));
  EXPECT_EQ(rec->Int("a", 7), 7);  // of another type: the fallback
  EXPECT_EQ(rec->Text(), R"({"a":true,"b":"x"})");
  const auto big = JournalLine::Parse(R"({"n":9223372036854775807})");
  ASSERT_TRUE(big.has_value());
  EXPECT_EQ(big->Int("n"), INT64_MAX);
}

TEST(Journal, WithoutAStateFolderNothingIsChangedOrWrittenUnderTheRoot) {
  Journaled j;
  const char* home = std::getenv("HOME");
  const char* xdg = std::getenv("XDG_STATE_HOME");
  const std::string savedHome = home ? home : "", savedXdg = xdg ? xdg : "";
  ::unsetenv("HOME");
  ::unsetenv("XDG_STATE_HOME");
  const std::string path = Journal::DefaultPath();
  if (home) ::setenv("HOME", savedHome.c_str(), 1);
  if (xdg) ::setenv("XDG_STATE_HOME", savedXdg.c_str(), 1);
  EXPECT_EQ(path, "");

  j.host.SetJournal(std::make_shared<Journal>(path, "test"));
  std::vector<std::string> errors;
  j.host.onMessage = [&](const std::string&, const std::string& text, Buttons) {
    errors.push_back(text);
    return Answer::Ok;
  };
  EXPECT_TRUE(RunBatch(j.host, BatchMode::HardLink).stopped);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("neither XDG_STATE_HOME nor HOME"), std::string::npos) << errors[0];
  j.ExpectAllBack();
  EXPECT_FALSE(Exists("/.local/state/Orlivane"));
}

// Runs older than the age limit, then the oldest while the journal is too large, go in one
// rename; a run that starts prunes the journal.
TEST(Journal, OldRunsArePrunedInOneRename) {
  TempDir t;
  const std::string path = t / "journal.jsonl";
  const int64_t now = Journal::Now();
  const int64_t day = int64_t{24} * 3600 * 1000000000;
  auto run = [](const std::string& id, int64_t time) {
    std::string text;
    for (const char* type : {"run", "step", "undo"}) {
      JournalLine r;
      r.Set("type", type);
      r.Set("run", id);
      r.SetInt("time", time);
      r.Set("path", std::string(200, 'x'));
      text += r.Text() + "\n";
    }
    return text;
  };
  const std::string oldest = run("oldest", now - 200 * day), old = run("old", now - 91 * day),
                    recent = run("recent", now - 10 * day), last = run("last", now - day);
  std::ofstream(path) << oldest << old << "damaged\n" << recent << last;
  const ino_t before = Inode(path);
  std::string error;
  ASSERT_EQ(Journal::Prune(path, now, Journal::kPruneAgeNs, Journal::kPruneBytes, &error), 0)
      << error;
  EXPECT_EQ(ReadFile(path), "damaged\n" + recent + last);
  EXPECT_NE(Inode(path), before);  // a new file took the name
  EXPECT_EQ(Names(t.path()), std::vector<std::string>{"journal.jsonl"});
  // Too large: the oldest runs go, the last one always stays.
  ASSERT_EQ(Journal::Prune(path, now, Journal::kPruneAgeNs, 10, &error), 0) << error;
  EXPECT_EQ(ReadFile(path), "damaged\n" + last);
  // Nothing to drop: the file is left as it is.
  const ino_t kept = Inode(path);
  ASSERT_EQ(Journal::Prune(path, now, Journal::kPruneAgeNs, Journal::kPruneBytes, &error), 0);
  EXPECT_EQ(Inode(path), kept);

  // A run that starts prunes.
  Journaled j;
  ASSERT_EQ(::mkdir((j.state / "Orlivane").c_str(), 0700), 0);
  std::ofstream(j.journalPath) << oldest << recent;
  ASSERT_FALSE(RunBatch(j.host, BatchMode::HardLink).stopped);
  const std::string text = ReadFile(j.journalPath);
  EXPECT_EQ(text.find("\"oldest\""), std::string::npos);
  EXPECT_EQ(text.rfind(recent, 0), 0u);
}

}  // namespace
