/*
 * Runs whole batches over groups of equal files and then checks the folders, the recorded steps
 * and the messages. RunBatchAction puts the question first, so an answer must be queued before the
 * call; RunBatch starts without asking, and BatchRun lets a test act between steps before Finish
 * gives the result. Tree supplies real files together with a FakeHost, and the last test uses
 * ListActionHost instead.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "actions/Batch.h"
#include "actions/ListActionHost.h"
#include "actions/Ops.h"
#include "actions/ResultLists.h"
#include "platform/Shortcut.h"
#include "tests/actions/FakeHost.h"
#include "tests/actions/Fixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::actions;
using tspot::test::Exists;
using tspot::test::FakeHost;
using tspot::test::Inode;
using tspot::test::Names;
using tspot::test::ReadFile;
using tspot::test::TempDir;
using Strings = std::vector<std::string>;

TEST(Batch, Questions) {
  const std::pair<BatchMode, const char*> cases[] = {
      {BatchMode::Delete, "Ready to delete all equal files except the first one?"},
      {BatchMode::Shortcut,
       "Ready to replace with shortcuts all equal files except the first one?"},
      {BatchMode::SymLink,
       "Ready to replace with symbolic links all equal files except the first one?"},
      {BatchMode::HardLink,
       "Ready to replace with hard links all equal files except the first one?"},
      {BatchMode::Copy, "Ready to replace with copies of target files all shortcuts and links?"},
  };
  for (const auto& [mode, text] : cases) EXPECT_EQ(BatchQuestion(mode), text);
}

// Four groups in their own folders g0..g3; g1 holds only shortcuts (to g0's first file).
struct Tree {
  // Declared before the host, so the folder is still there while the host is destroyed.
  TempDir t;
  FakeHost h;
  Tree() {
    for (int g : {0, 2, 3}) {
      std::string d = "g" + std::to_string(g) + "/";
      h.AddGroup({t.write(d + "a", "group" + std::to_string(g)),
                  t.write(d + "b", "group" + std::to_string(g)),
                  t.write(d + "c", "group" + std::to_string(g))});
      // The shortcut group is added during the pass for g0: after g0/a exists for the shortcuts to
      // lead to, and before g2 is added. That way a group's index in the host equals its folder
      // number, which the checks of `selectedGroup` and the use of `groups[3]` rely on.
      if (g == 0) {
        t.mkdir("g1");
        tspot::platform::CreateShortcut(t / "g0/a", t / "g1/p.lnk");
        tspot::platform::CreateShortcut(t / "g0/a", t / "g1/q.lnk");
        h.AddGroup({t / "g1/p.lnk", t / "g1/q.lnk"});
      }
    }
  }
  Strings Folder(int g) const { return Names(t / ("g" + std::to_string(g))); }
};

TEST(Batch, ShortcutOnlyGroupIsPassedOverInModesOneToFourAndCopiedInModeFive) {
  // The names expected in g0, g2 and g3 after each mode. Links keep the names b and c, shortcuts
  // add ".lnk", and Copy finds only plain files in these folders and so leaves them alone.
  const std::pair<BatchMode, Strings> cases[] = {
      {BatchMode::Delete, {"a"}},
      {BatchMode::Shortcut, {"a", "b.lnk", "c.lnk"}},
      {BatchMode::SymLink, {"a", "b", "c"}},
      {BatchMode::HardLink, {"a", "b", "c"}},
      {BatchMode::Copy, {"a", "b", "c"}},
  };
  for (const auto& [mode, left] : cases) {
    // Everything below must hold for both values of `autoAdvance`: the setting may neither skip a
    // group nor have one handled twice.
    for (bool autoAdvance : {false, true}) {
      Tree tree;
      FakeHost& h = tree.h;
      h.autoAdvance = autoAdvance;
      h.answers.push_back(Answer::Yes);
      RunBatchAction(h, mode);
      // The question is the only message expected; if an error follows it, its text is printed
      // here.
      ASSERT_EQ(h.shown.size(), 1u) << h.Texts().back();
      EXPECT_EQ(h.shown[0].caption, "Warning in Twinspot");
      EXPECT_EQ(h.shown[0].text, BatchQuestion(mode));
      for (int g : {0, 2, 3}) EXPECT_EQ(tree.Folder(g), left) << static_cast<int>(mode);
      if (mode == BatchMode::Copy) {
        // Each shortcut gives way to a copy of its target under the name without ".lnk": p.lnk
        // becomes p with the contents of g0/a. That makes two steps, as the plain files of the
        // other groups need none.
        EXPECT_EQ(tree.Folder(1), (Strings{"p", "q"}));
        EXPECT_EQ(ReadFile(tree.t / "g1/p"), "group0");
        EXPECT_EQ(h.steps.size(), 2u);
      } else {
        EXPECT_EQ(tree.Folder(1), (Strings{"p.lnk", "q.lnk"}));
        // Three groups with two files to replace or delete, b and c, make six; g1 adds none.
        EXPECT_EQ(h.steps.size(), 6u);  // each group handled exactly once
      }
      if (mode == BatchMode::HardLink) {
        // The folder listing is the same before and after hard linking, so only the inode numbers
        // prove that the files were joined.
        EXPECT_EQ(Inode(tree.t / "g3/c"), Inode(tree.t / "g3/a"));
      }
      EXPECT_EQ(h.batchStarts, 1);
      EXPECT_EQ(h.batchEnds, 1);
      EXPECT_FALSE(h.batchRunning);
      EXPECT_FALSE(h.StopRequested);
    }
  }
}

TEST(Batch, DeclinedQuestionChangesNothing) {
  Tree tree;
  tree.h.answers.push_back(Answer::No);
  RunBatchAction(tree.h, BatchMode::Delete);
  // A declined question ends the action before the batch starts and before any group is listed.
  EXPECT_EQ(tree.h.batchStarts, 0);
  EXPECT_EQ(tree.h.listings, 0);
  EXPECT_EQ(tree.Folder(0), (Strings{"a", "b", "c"}));
}

TEST(Batch, AFailureInTheThirdGroupStopsTheBatch) {
  Tree tree;
  FakeHost& h = tree.h;
  Ops o = SystemOps();
  std::string g2 = tree.t / "g2/";
  // Fails for new names below g2 and passes the others on. The capture copies the real function
  // before `o.hardLink` is overwritten; calling `o.hardLink` from inside would make the lambda
  // call itself.
  o.hardLink = [real = o.hardLink, g2](const std::string& e, const std::string& n) {
    return n.rfind(g2, 0) == 0 ? EXDEV : real(e, n);
  };
  ScopedOps scoped(h, o);
  h.answers.push_back(Answer::Yes);
  RunBatchAction(h, BatchMode::HardLink);
  // The first message is the question, the second the error from g2.
  ASSERT_EQ(h.shown.size(), 2u);
  EXPECT_EQ(h.shown[1].text,
            "Couldn't create hard link to\n" + g2 + "b\n\nInvalid cross-device link");
  EXPECT_EQ(Inode(tree.t / "g0/b"), Inode(tree.t / "g0/a"));
  // The failed replacement leaves b in place and no extra name beside it.
  EXPECT_EQ(tree.Folder(2), (Strings{"a", "b", "c"}));
  EXPECT_NE(Inode(g2 + "b"), Inode(g2 + "a"));
  EXPECT_NE(Inode(tree.t / "g3/b"), Inode(tree.t / "g3/a"));  // untouched
  // The selection stays on the group that failed, and g3 is never reached.
  EXPECT_EQ(h.selectedGroup, 2);
  EXPECT_EQ(h.batchEnds, 1);
  EXPECT_FALSE(h.StopRequested);
}

// A Cancel given while group 2 is handled (the window takes it between steps) ends the batch
// once that group is done.
TEST(Batch, CancelEndsTheBatchAfterTheGroupInHand) {
  Tree tree;
  FakeHost& h = tree.h;
  BatchRun batch(h, BatchMode::Delete);
  while (batch.Step())
    if (h.selectedGroup == 2) h.StopRequested = true;
  // Once the batch has ended, a further call must say so again and not go on to g3.
  EXPECT_FALSE(batch.Step());
  BatchResult r = batch.Finish();
  // The flag is down again by now, so `r.stopped` is what tells a cancelled batch from a complete
  // one.
  EXPECT_FALSE(h.StopRequested);
  EXPECT_EQ(h.batchEnds, 1);
  // g0, g1 and g2: a group counts even when, like g1, it holds nothing to delete.
  EXPECT_EQ(r.groups, 3);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(tree.Folder(2), Strings{"a"});
  EXPECT_EQ(tree.Folder(3), (Strings{"a", "b", "c"}));
}

TEST(Batch, DryRunTouchesNothingAndMeetsTheSameRefusals) {
  Tree tree;
  FakeHost& h = tree.h;
  // A name the link would take is someone else's: g3/b.lnk is a shortcut whose link name is
  // the taken g3/b.
  tspot::platform::CreateShortcut(tree.t / "g3/a", tree.t / "g3/b.lnk");
  // Appended last, so b and c have their turn before the shortcut runs into the taken name.
  h.groups[3].push_back(h.Add(tree.t / "g3/b.lnk"));
  BatchResult r = RunBatch(h, BatchMode::HardLink, true);
  EXPECT_TRUE(r.stopped);
  // This is the whole list of messages: RunBatch asks no question, and the batch stops at the
  // first refusal.
  EXPECT_EQ(h.Texts(),
            Strings{"Couldn't create hard link to\n" + tree.t / "g3/b" + "\n\nFile exists"});
  EXPECT_EQ(h.steps.size(), 6u);  // g0 and g2 b and c, then g3 b and c before b.lnk
  EXPECT_EQ(h.steps[0].op, Step::HardLink);
  EXPECT_EQ(h.steps[0].path, tree.t / "g0/b");
  EXPECT_EQ(h.steps[0].target, tree.t / "g0/a");
  for (int g : {0, 2}) EXPECT_EQ(tree.Folder(g), (Strings{"a", "b", "c"}));
  EXPECT_EQ(tree.Folder(3), (Strings{"a", "b", "b.lnk", "c"}));
  EXPECT_NE(Inode(tree.t / "g0/b"), Inode(tree.t / "g0/a"));

  // These modes meet no obstacle in a fresh tree: each records the steps it would take, shows no
  // message and leaves the folders as they were.
  for (BatchMode m : {BatchMode::Delete, BatchMode::Shortcut, BatchMode::Copy}) {
    Tree fresh;
    RunBatch(fresh.h, m, true);
    EXPECT_TRUE(fresh.h.shown.empty());
    EXPECT_FALSE(fresh.h.steps.empty());
    EXPECT_EQ(fresh.Folder(0), (Strings{"a", "b", "c"}));
    EXPECT_EQ(fresh.Folder(1), (Strings{"p.lnk", "q.lnk"}));
  }
}

TEST(Batch, RunsOnTheEngineHostWithItsDefaults) {
  TempDir t;
  FakeHost records;  // only to build catalogue records as the scan does
  // The console's lists: each group row listed through the engine when selected.
  tspot::actions::ResultLists list(records.eng);
  for (int g = 0; g < 2; ++g) {
    std::vector<int> m;
    for (const char* n : {"a", "b"})
      m.push_back(records.Add(t.write(std::to_string(g) + n, std::to_string(g))));
    // Only the first record of each group enters the list; 0b and 1b have to be found from it
    // through the engine. The contents "0" and "1" keep the two groups apart.
    list.groups.push_back(m[0]);
  }
  ListActionHost host(records.eng, list);
  BatchResult r = RunBatch(host, BatchMode::Delete);
  EXPECT_EQ(r.groups, 2);
  EXPECT_FALSE(r.stopped);
  // The first file of each group survives, and the two steps recorded are the deletions of 0b and
  // then 1b.
  EXPECT_EQ(Names(t.path()), (Strings{"0a", "1a"}));
  ASSERT_EQ(host.steps.size(), 2u);
  EXPECT_EQ(host.steps[1].path, t / "1b");
  EXPECT_EQ(list.selectedGroup, 1);
  EXPECT_FALSE(host.StopRequested);
  // Its questions are declined unless a callback answers them.
  EXPECT_EQ(host.MessageBox("Warning", "?", Buttons::YesNo), Answer::No);
}

}  // namespace
