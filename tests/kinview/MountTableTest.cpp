/*
 * Parses a small mount listing, then looks mounts up by id and by the path they hold.
 */
#include "kinview/MountTable.h"

#include <gtest/gtest.h>

namespace tspot::kinview {
namespace {

TEST(MountTable, ParsesAndFinds) {
  const MountTable t = MountTable::Parse(
      "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
      "25 23 0:23 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
      "30 25 0:27 / /dev/shm rw,relatime shared:5 master:1 - tmpfs tmpfs rw\n"
      "40 27 0:40 /sub /mnt/my\\040disk rw - overlay overlay rw\n"
      "garbage line\n"
      "41 27 0:41 / /mnt/nodash rw tmpfs\n");
  // Six lines give four mounts: the garbage line and id 41, which lacks the " - " separator, are
  // dropped.
  ASSERT_EQ(t.mounts().size(), 4u);
  ASSERT_NE(t.byId(40), nullptr);
  // The octal escape \040 in the listing is decoded to a space.
  EXPECT_EQ(t.byId(40)->point, "/mnt/my disk");
  EXPECT_EQ(t.byId(40)->fstype, "overlay");
  EXPECT_EQ(t.byId(41), nullptr);

  // Longest whole-component match; of stacked mounts the last one.
  EXPECT_EQ(t.holding("/dev/shm/x")->id, 30u);
  EXPECT_EQ(t.holding("/dev/shm")->id, 30u);
  // Shares only leading text with /dev/shm, so the root mount holds it.
  EXPECT_EQ(t.holding("/dev/shmx/y")->id, 27u);
  EXPECT_EQ(t.holding("/mnt/my disk/f")->id, 40u);
  EXPECT_EQ(t.holding("/"), t.byId(27));
  EXPECT_EQ(t.holding("relative"), nullptr);
}

}  // namespace
}  // namespace tspot::kinview
