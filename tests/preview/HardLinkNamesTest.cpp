/*
 * Searches a small folder tree for all names of one file, which the fixture creates anew for each
 * test under three names. HardLinkWalk carries the file's identity, a callback that gets each name
 * and may end the walk, and an optional question whether to stop. An end by the callback counts as
 * success; a stop by the question or an unusable start folder gives false.
 */
#include "platform/HardLinkNames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "tests/support/TempDir.h"

namespace {

using namespace tspot::platform;
using tspot::test::TempDir;

class HardLinkNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a_ = dir_.write("a", "data");
    b_ = dir_.mkdir("x/y") + "/b";
    c_ = dir_.mkdir("z") + "/c";
    ASSERT_EQ(::link(a_.c_str(), b_.c_str()), 0);
    ASSERT_EQ(::link(a_.c_str(), c_.c_str()), 0);
    // Neither a symbolic link to the file nor one to a folder counts or is followed.
    ASSERT_EQ(::symlink(a_.c_str(), (dir_ / "link").c_str()), 0);
    // This link leads back to the top, so a walk that followed it would meet the same names again.
    ASSERT_EQ(::symlink(dir_.path().c_str(), (dir_ / "x/loop").c_str()), 0);
    // Same content but another file: names must be matched by identity, not by data.
    dir_.write("other", "data");
    id_ = IdOf(*LStat(a_));
  }
  TempDir dir_;
  std::string a_, b_, c_;
  FileId id_;
};

TEST_F(HardLinkNamesTest, FindsEveryName) {
  // A multiset, so that a name reported twice makes the comparison fail.
  std::multiset<std::string> found;
  HardLinkWalk w{id_,
                 [&](const std::string& n) {
                   found.insert(n);
                   return true;
                 },
                 nullptr};
  EXPECT_TRUE(FindHardLinkNames(dir_.path(), w));
  EXPECT_EQ(found, (std::multiset<std::string>{a_, b_, c_}));
}

TEST_F(HardLinkNamesTest, StopsWhenTold) {
  int found = 0;
  // Returns true for the first name (1 < 2) and false for the second, so the third is never
  // reported.
  HardLinkWalk enough{id_, [&](const std::string&) { return ++found < 2; }, nullptr};
  EXPECT_TRUE(FindHardLinkNames(dir_.path(), enough));
  EXPECT_EQ(found, 2);

  found = 0;
  HardLinkWalk stopped{id_,
                       [&](const std::string&) {
                         ++found;
                         return true;
                       },
                       [] { return true; }};
  // The stop question is asked before any name is reported, hence no finds at all.
  EXPECT_FALSE(FindHardLinkNames(dir_.path(), stopped));
  EXPECT_EQ(found, 0);
}

TEST_F(HardLinkNamesTest, BadStart) {
  HardLinkWalk w{id_, [](const std::string&) { return true; }, nullptr};
  EXPECT_FALSE(FindHardLinkNames(dir_ / "missing", w));
  EXPECT_FALSE(FindHardLinkNames("relative", w));
}

}  // namespace
