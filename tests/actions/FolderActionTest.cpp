// A duplicate folder proven against its counterpart at the moment of the action, then moved to
// the trash whole; every change since the search refuses it and leaves both folders as they
// were.
#include "actions/FolderAction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "actions/Journal.h"
#include "actions/Ops.h"
#include "actions/Undo.h"
#include "tests/actions/Fixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/WholeSearch.h"

namespace {

using tspot::test::DiskDir;
using tspot::test::TempDir;
using tspot::test::ReadFile;
using tspot::test::WholeSearch;

void Tree(const DiskDir& d, const std::string& dir) {
  ::mkdir((d / dir).c_str(), 0700);
  ::mkdir((d / (dir + "/sub")).c_str(), 0700);
  auto put = [&](const std::string& rel, const std::string& bytes) {
    FILE* f = std::fopen((d / (dir + "/" + rel)).c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  put("one.txt", "first file");
  put("sub/two.txt", "second file, longer");
  ASSERT_EQ(::symlink("one.txt", (d / (dir + "/link")).c_str()), 0);
}

void Put(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A searched tree of two equal folders A and B, then `change` made to the disk; the proof of
// A against B is refused with a message holding `why`, or passes when `why` is empty.
TEST(FolderAction, ProofRefusesEveryChangeSinceTheSearch) {
  struct Case {
    const char* name;
    std::function<void(const DiskDir&)> change;
    const char* why;
  };
  const Case cases[] = {
      {"unchanged", [](const DiskDir&) {}, ""},
      {"a file rewritten, same size",
       [](const DiskDir& d) { Put(d / "A/sub/two.txt", "second file, LONGER"); },
       "changed since the search"},
      {"the counterpart's file differs now",
       [](const DiskDir& d) { Put(d / "B/sub/two.txt", "second file, LONGER"); }, "differ now"},
      {"a file added", [](const DiskDir& d) { Put(d / "A/sub/new.txt", "new"); },
       "was not found by the search"},
      {"a hidden file the search left out", [](const DiskDir& d) { Put(d / "A/.hidden", "h"); },
       "was not found by the search"},
      {"a file gone", [](const DiskDir& d) { ::unlink((d / "A/one.txt").c_str()); },
       "is gone since the search"},
      {"the counterpart's file gone", [](const DiskDir& d) { ::unlink((d / "B/one.txt").c_str()); },
       "is gone"},
      {"a link changed",
       [](const DiskDir& d) {
         ::unlink((d / "B/link").c_str());
         ASSERT_EQ(::symlink("sub/two.txt", (d / "B/link").c_str()), 0);
       },
       "are not the same link"},
      {"an empty folder added", [](const DiskDir& d) { ::mkdir((d / "A/empty").c_str(), 0700); },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskDir d;
    Tree(d, "A");
    Tree(d, "B");
    WholeSearch<> s;
    s.opts.LeaveLinksUnexamined = true;
    s.Run({d.path()});
    c.change(d);
    const std::string why = tspot::actions::ProveDuplicateFolder(s.eng, d / "A/", d / "B/");
    if (std::string(c.why).empty())
      EXPECT_EQ(why, "");
    else
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

TEST(FolderAction, NestedFoldersAndKeepFoldersAreRefused) {
  DiskDir d;
  Tree(d, "A");
  Tree(d, "A/B");
  WholeSearch<> s;
  s.opts.LeaveLinksUnexamined = true;
  s.Run({d.path()});
  EXPECT_NE(tspot::actions::ProveDuplicateFolder(s.eng, d / "A/", d / "A/B/")
                .find("not two separate folders"),
            std::string::npos);
  Tree(d, "C");
  s.Run({d.path()});
  s.eng.Keep.keepFolders = {d / "C"};
  EXPECT_NE(tspot::actions::ProveDuplicateFolder(s.eng, d / "C/", d / "A/B/").find("keep folder"),
            std::string::npos);
}

TEST(FolderAction, TrashTakesTheProvenFolderWhole) {
  DiskDir d;
  Tree(d, "A");
  Tree(d, "B");
  WholeSearch<> s;
  s.opts.LeaveLinksUnexamined = true;
  s.Run({d.path()});
  // Refused: nothing moves.
  Put(d / "A/one.txt", "first fil!");
  tspot::actions::FolderRemoval r = tspot::actions::TrashDuplicateFolder(s.eng, d / "A/", d / "B/");
  EXPECT_FALSE(r.done);
  EXPECT_EQ(ReadFile(d / "A/one.txt"), "first fil!");

  s.Run({d.path()});
  Put(d / "A/one.txt", "first file");  // equal again, but changed since this search
  EXPECT_FALSE(tspot::actions::TrashDuplicateFolder(s.eng, d / "A/", d / "B/").done);
  s.Run({d.path()});
  r = tspot::actions::TrashDuplicateFolder(s.eng, d / "A", d / "B");
  if (!r.done && r.message.find("Operation not supported") != std::string::npos)
    GTEST_SKIP() << r.message;
  ASSERT_TRUE(r.done) << r.message;
  struct stat st;
  EXPECT_NE(::lstat((d / "A").c_str(), &st), 0);
  EXPECT_EQ(ReadFile(d / "B/sub/two.txt"), "second file, longer");
  ASSERT_TRUE(r.trash.found());
  EXPECT_EQ(ReadFile(r.trash.file + "/sub/two.txt"), "second file, longer");
}

// Journaled, the move is a run that undo takes back: the folder returns whole under its name,
// and while another folder holds that name it stays in the trash and the step stays open.
TEST(FolderAction, UndoPutsAJournaledFolderBack) {
  using namespace tspot::actions;
  DiskDir d;
  TempDir state;
  Tree(d, "A");
  Tree(d, "B");
  WholeSearch<> s;
  s.opts.LeaveLinksUnexamined = true;
  s.Run({d.path()});
  Journal journal(state / "journal.jsonl", "test");
  const FolderRemoval r = TrashDuplicateFolder(s.eng, d / "A/", d / "B/", &journal);
  if (!r.done && r.message.find("Operation not supported") != std::string::npos)
    GTEST_SKIP() << r.message;
  ASSERT_TRUE(r.done) << r.message;
  ASSERT_TRUE(r.trash.found());

  auto undo = [&] {
    auto plan = LastRun(Journal::Read(journal.Path()));
    EXPECT_TRUE(plan.has_value());
    if (!plan) return UndoResult{};
    return RunUndo(*plan, &journal, SystemOps(), [](const UndoOutcome&) {});
  };
  ASSERT_EQ(::mkdir((d / "A").c_str(), 0700), 0);  // the name is taken meanwhile
  undo();
  EXPECT_EQ(ReadFile(r.trash.file + "/one.txt"), "first file");
  ASSERT_EQ(::rmdir((d / "A").c_str()), 0);

  undo();
  EXPECT_EQ(ReadFile(d / "A/one.txt"), "first file");
  EXPECT_EQ(ReadFile(d / "A/sub/two.txt"), "second file, longer");
  struct stat st;
  EXPECT_EQ(::lstat((d / "A/link").c_str(), &st), 0);
  EXPECT_NE(::lstat(r.trash.file.c_str(), &st), 0);
  EXPECT_NE(::lstat(r.trash.info.c_str(), &st), 0);
  EXPECT_FALSE(LastRun(Journal::Read(journal.Path())).has_value());
}

}  // namespace
