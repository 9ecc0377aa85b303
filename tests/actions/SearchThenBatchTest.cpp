#include <gtest/gtest.h>
#include <unistd.h>

#include "actions/Batch.h"
#include "actions/ListActionHost.h"
#include "engine/BasicHost.h"
#include "engine/SearchDriver.h"
#include "platform/Shortcut.h"
#include "tests/actions/Fixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::actions;
using tspot::test::Inode;
using tspot::test::LinkText;
using tspot::test::Names;
using tspot::test::ReadFile;
using tspot::test::TempDir;
using Strings = std::vector<std::string>;

// A real search over a small tree, then a batch through the engine's own group listing: the
// records the scan made are the ones the actions check before touching anything.
struct Searched {
  TempDir t;
  tspot::engine::TEngine eng;
  tspot::engine::BasicHost list{eng};
  ListActionHost host{eng, list};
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
    list.opts.Directory = t.path();
    list.opts.DoNotCheck = !examineLinks;
    tspot::engine::SearchActionExecute(eng, list);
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
