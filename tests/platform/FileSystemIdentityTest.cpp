// The identity of a file system is written in it: the UUID of ext4 and XFS, the UUID and the
// subvolume of Btrfs, whatever loop device carries the image. A file system without one (a
// tmpfs) has none.
#include "platform/FileSystemIdentity.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/DeepFolder.h"
#include "tests/support/LoopDevice.h"
#include "tests/support/TempDir.h"

namespace {

using tspot::platform::FileSystemIdentity;
using tspot::test::LoopDevice;
using tspot::test::ScopedMount;
using tspot::test::TempDir;

std::string IdentityOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return "(no such file)";
  return FileSystemIdentity(path, st.st_dev);
}

TEST(FileSystemIdentity, IsWrittenInTheFileSystem) {
  const std::string u = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
  struct Case {
    const char* type;
    std::string mkfs;  // %s: the image
    std::string expected;
    std::string subvolume;  // Btrfs: a subvolume made in it, with its expected identity
    std::string expectedSubvolume;
  } cases[] = {
      {"ext4", "mkfs.ext4 -q -F -U " + u + " '%s'", "uuid:" + u, "", ""},
      {"xfs", "mkfs.xfs -q -f -m uuid=" + u + " '%s'", "uuid:" + u, "", ""},
      // The top of the file system is subvolume 5; the first made is 256.
      {"btrfs", "mkfs.btrfs -q -f -U " + u + " '%s'", "btrfs:" + u + ":5", "sub",
       "btrfs:" + u + ":256"},
  };
  TempDir t;
  const std::string mnt = t.mkdir("mnt");
  LoopDevice loop;
  if (!loop.ok()) GTEST_SKIP() << loop.why();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string image = t / (std::string(c.type) + ".img");
    const std::string make = "truncate -s 320M '" + image + "' && " +
                             std::string(c.mkfs).replace(c.mkfs.find("%s"), 2, image) +
                             " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      std::cerr << c.type << ": cannot be made here, left out\n";
      continue;
    }
    ASSERT_TRUE(loop.Attach(image, true)) << loop.why();
    {
      ScopedMount m(loop.path(), mnt, c.type, "");
      if (!m.ok()) {
        std::cerr << c.type << ": " << m.why() << ", left out\n";
      } else {
        EXPECT_EQ(IdentityOf(mnt), c.expected);
        if (!c.subvolume.empty()) {
          const std::string sub = mnt + "/" + c.subvolume;
          ASSERT_EQ(std::system(("btrfs subvolume create '" + sub + "' >/dev/null").c_str()), 0);
          EXPECT_EQ(IdentityOf(sub), c.expectedSubvolume);
        }
      }
    }
    loop.Detach();
  }

  // A tmpfs carries a UUID made at mount time: no identity of its own.
  ScopedMount tmpfs("tmpfs", mnt, "tmpfs", "size=1m");
  if (!tmpfs.ok()) GTEST_SKIP() << tmpfs.why();
  EXPECT_EQ(IdentityOf(mnt), "");
}

}  // namespace
