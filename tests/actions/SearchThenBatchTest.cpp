#include <gtest/gtest.h>
#include <unistd.h>

#include "actions/Batch.h"
#include "actions/ListActionHost.h"
#include "platform/Shortcut.h"
#include "tests/actions/Fixture.h"
#include "tests/support/ListedSearch.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::actions;
using tspot::test::Inode;
using tspot::test::LinkText;
using tspot::test::ListedSearch;
using tspot::test::Names;
using tspot::test::ReadFile;
using tspot::test::TempDir;
using Strings = std::vector<std::string>;

// A real search over a small tree, then a batch through the engine's own group listing: the
// records the scan made are the ones the actions check before touching anything.
struct Searched {
  TempDir t;
  ListedSearch search;
  ListActionHost host{search.eng, search.lists};
  explicit Searched(bool examineLinks = true) {
    t.write("a/one", "first group");
    t.write("b/one", "first group");
    t.write("c/one copy", "first group");
    t.write("a/two", "second group!");
    t.write("b/two", "second group!");
    t.write("a/three", "third");
    ::symlink((t / "a/three").c_str(), (t / "b/three-link").c_str());
    tspot::platform::CreateShortcut(t / "a/three", t / "c/three.lnk");
    t.write("a/alone", "unique");
    search.opts.LeaveLinksUnexamined = !examineLinks;
    search.Run({t.path()});
  }
};

TEST(SearchThenBatch, HardLinksEveryGroupToItsFirstRealFile) {
  Searched s;
  ASSERT_EQ(s.host.GroupCount(), 3);
  BatchResult r = RunBatch(s.host, BatchMode::HardLink);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.groups, 3);
  const std::string& t = s.t.path();
  EXPECT_EQ(Inode(t + "/b/one"), Inode(t + "/a/one"));
  EXPECT_EQ(Inode(t + "/c/one copy"), Inode(t + "/a/one"));
  EXPECT_EQ(Inode(t + "/b/two"), Inode(t + "/a/two"));
  EXPECT_EQ(Inode(t + "/b/three-link"), Inode(t + "/a/three"));
  EXPECT_EQ(Inode(t + "/c/three"), Inode(t + "/a/three"));  // the shortcut lost its ".lnk"
  EXPECT_EQ(Names(t + "/c"), (Strings{"one copy", "three"}));
  EXPECT_EQ(ReadFile(t + "/a/alone"), "unique");
  EXPECT_EQ(s.host.steps.size(), 5u);
}

TEST(SearchThenBatch, CopyAllUndoesLinksAndDryRunTouchesNothing) {
  Searched s;
  const std::string& t = s.t.path();
  BatchResult dry = RunBatch(s.host, BatchMode::Delete, true);
  EXPECT_FALSE(dry.stopped);
  EXPECT_EQ(s.host.steps.size(), 5u);
  EXPECT_EQ(Names(t + "/b"), (Strings{"one", "three-link", "two"}));

  Searched fresh;
  const std::string& u = fresh.t.path();
  RunBatch(fresh.host, BatchMode::Copy);
  EXPECT_EQ(fresh.host.steps.size(), 2u);
  EXPECT_EQ(LinkText(u + "/b/three-link"), "");
  EXPECT_EQ(ReadFile(u + "/b/three-link"), "third");
  EXPECT_EQ(ReadFile(u + "/c/three"), "third");
  EXPECT_EQ(Names(u + "/c"), (Strings{"one copy", "three"}));
}

}  // namespace

namespace {

// A real search of `t` (links examined unless said), then a batch; the boxes shown are kept.
struct Batched {
  ListedSearch search;
  ListActionHost host{search.eng, search.lists};
  Strings boxes;
  BatchResult result;
  Batched(const TempDir& t, BatchMode mode, bool examineLinks = true) {
    search.opts.LeaveLinksUnexamined = !examineLinks;
    search.Run({t.path()});
    host.onMessage = [this](const std::string&, const std::string& text, Buttons) {
      boxes.push_back(text);
      return Answer::Ok;
    };
    result = RunBatch(host, mode);
  }
};

// A step's own changes never make a later step of the same batch refuse: a link that led to a
// file an earlier step replaced (by a shortcut, by a copy) is not "changed since the search".
TEST(SearchThenBatch, LinksToFilesReplacedEarlierInTheRunAreNotTakenForChanges) {
  {
    TempDir t;
    t.write("a/x", "shared bytes");
    t.write("b/x", "shared bytes");
    ASSERT_EQ(::symlink((t / "b/x").c_str(), (t / "b/z").c_str()), 0);  // after b/x in order
    Batched run(t, BatchMode::Shortcut);
    EXPECT_TRUE(run.boxes.empty()) << run.boxes[0];
    EXPECT_FALSE(run.result.stopped);
    EXPECT_EQ(Names(t / "b"), (Strings{"x.lnk", "z.lnk"}));
    EXPECT_EQ(tspot::platform::ShortcutTarget(t / "b/z.lnk"), t / "a/x");
  }
  {
    TempDir t;
    t.write("a/t", "shared bytes");
    t.mkdir("b");
    ASSERT_EQ(::link((t / "a/t").c_str(), (t / "a/h").c_str()), 0);
    ASSERT_EQ(::symlink((t / "a/h").c_str(), (t / "b/s").c_str()), 0);
    Batched run(t, BatchMode::Copy);
    EXPECT_TRUE(run.boxes.empty()) << run.boxes[0];
    EXPECT_FALSE(run.result.stopped);
    EXPECT_EQ(run.host.steps.size(), 3u);
    for (const char* name : {"a/t", "a/h", "b/s"}) {
      EXPECT_EQ(LinkText(t / name), "") << name;
      EXPECT_EQ(ReadFile(t / name), "shared bytes") << name;
    }
    EXPECT_NE(Inode(t / "a/t"), Inode(t / "a/h"));
  }
}

// Hard links made again over a tree linked already: each file is "already linked" (a search
// that did not look at links lists them as plain files), nothing is changed or refused.
TEST(SearchThenBatch, HardLinksAgainFindEveryFileAlreadyLinked) {
  for (bool examineLinks : {false, true}) {
    TempDir t;
    t.write("a/x", "same");
    t.write("b/x", "same");
    t.write("c/x", "same");
    Batched first(t, BatchMode::HardLink, examineLinks);
    ASSERT_TRUE(first.boxes.empty()) << first.boxes[0];
    ASSERT_EQ(Inode(t / "c/x"), Inode(t / "a/x"));
    Batched again(t, BatchMode::HardLink, examineLinks);
    EXPECT_TRUE(again.boxes.empty()) << again.boxes[0];
    EXPECT_FALSE(again.result.stopped);
    // Rows the search saw as hard-linked names are passed over without a word.
    ASSERT_EQ(again.host.steps.size(), examineLinks ? 0u : 2u);
    for (const Step& s : again.host.steps) {
      EXPECT_TRUE(s.alreadyLinked) << s.path;
      EXPECT_EQ(s.target, t / "a/x");
    }
  }
}

}  // namespace
