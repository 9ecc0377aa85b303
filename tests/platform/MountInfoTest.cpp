/*
 * Checks the parser of mountinfo text on single escaped fields and on whole lines made up here,
 * then reads the running process's own table, which must contain a mount at "/".
 */
#include "platform/MountInfo.h"

#include <gtest/gtest.h>

namespace {

using namespace tspot::platform;

TEST(MountInfo, UnescapesOctal) {
  struct Case {
    const char* field;
    std::string text;
  };
  // A backslash needs three octal digits with a value up to 255: \040 is 4 * 8 = 32, a space,
  // while \400 would be 256 and stays as text.
  const Case cases[] = {
      {"/mnt/a\\040b", "/mnt/a b"},
      {"/x\\011\\012\\134y", "/x\t\n\\y"},
      {"/x\\0", "/x\\0"},      // too short: kept
      {"/x\\08a", "/x\\08a"},  // not octal: kept
      {"/\\377", std::string("/\xFF")},
      {"/\\400x", "/\\400x"},  // past a byte: kept
      {"/\\777", "/\\777"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnescapeMountField(c.field), c.text) << c.field;
}

TEST(MountInfo, ParsesEveryField) {
  const auto mounts = ParseMountInfo(
      "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,errors=remount-ro\n"
      "30 25 0:27 / /dev/shm rw,relatime shared:5 master:1 - tmpfs tmpfs rw\n"
      "40 27 0:40 /sub /mnt/my\\040disk rw - overlay overlay rw,lowerdir=/l\\040o,upperdir=/u\n"
      "garbage line\n"
      "41 27 0:41 / /mnt/nodash rw tmpfs\n"
      "x2 27 0:41 / /mnt/badid rw - tmpfs tmpfs rw\n");
  // Three of the six lines are dropped without ending the parse: one is no entry, one lacks the "
  // - " separator, and one has an id that is no number.
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[0].id, 27u);
  EXPECT_EQ(mounts[0].point, "/");
  EXPECT_EQ(mounts[0].source, "/dev/vda");
  EXPECT_EQ(mounts[0].superOptions, "rw,errors=remount-ro");
  EXPECT_EQ(mounts[1].point, "/dev/shm");  // optional fields skipped
  EXPECT_EQ(mounts[1].fstype, "tmpfs");
  EXPECT_EQ(mounts[2].root, "/sub");
  EXPECT_EQ(mounts[2].point, "/mnt/my disk");
  EXPECT_EQ(mounts[2].superOptions, "rw,lowerdir=/l o,upperdir=/u");
}

TEST(MountInfo, ReadsThisProcessesMounts) {
  const auto mounts = ReadMountInfo();
  ASSERT_FALSE(mounts.empty());
  bool root = false;
  for (const MountEntry& m : mounts) root = root || m.point == "/";
  EXPECT_TRUE(root);
}

}  // namespace
