// The searched folders held open for the comparison: which one a path is opened from, and that
// the name below it opens the very file the whole path names.

#include "engine/FolderHandles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

using tspot::engine::FolderHandles;
using tspot::test::TempDir;

// The inode `path` opens to from the folder Find gives, or 0 when it does not open.
ino_t InodeThrough(const FolderHandles& h, const std::string& path) {
  const FolderHandles::Below b = h.Find(path);
  const int fd = ::openat(b.folder, path.c_str() + b.offset, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  const int rc = ::fstat(fd, &st);
  ::close(fd);
  return rc == 0 ? st.st_ino : 0;
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(FolderHandles, APathIsOpenedFromTheDeepestSearchedFolderItLiesUnder) {
  TempDir t;
  const std::string inner = t.write("a/b/c/f", "1");
  const std::string outer = t.write("a/b/g", "2");
  const std::string sibling = t.write("a/b-other/h", "3");  // shares the letters, not the folder
  const std::string outside = t.write("z/i", "4");
  // Given with a trailing slash, without one, and one that does not exist (left out).
  const FolderHandles h({t / "a/b/", t / "a/b/c", t / "missing"});

  struct Case {
    std::string path;
    uint32_t offset;  // 0: opened by its whole path
  };
  const std::vector<Case> cases = {
      {inner, static_cast<uint32_t>((t / "a/b/c/").size())},
      {outer, static_cast<uint32_t>((t / "a/b/").size())},
      {sibling, 0},
      {outside, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const FolderHandles::Below b = h.Find(c.path);
    EXPECT_EQ(b.offset, c.offset);
    EXPECT_EQ(b.folder == AT_FDCWD, c.offset == 0);
    EXPECT_EQ(InodeThrough(h, c.path), InodeOf(c.path));
  }
  // The folder itself is no name below it.
  EXPECT_EQ(h.Find(t / "a/b/").folder, AT_FDCWD);
}

TEST(FolderHandles, PastTheMostFoldersNoneIsHeld) {
  TempDir t;
  const std::string file = t.write("d0/f", "x");
  std::vector<std::string> folders;
  for (size_t k = 0; k <= FolderHandles::kMost; ++k)
    folders.push_back(t.mkdir("d" + std::to_string(k)));
  const FolderHandles many(folders);
  EXPECT_EQ(many.Find(file).folder, AT_FDCWD);
  folders.pop_back();
  const FolderHandles enough(folders);
  EXPECT_NE(enough.Find(file).folder, AT_FDCWD);
  EXPECT_EQ(InodeThrough(enough, file), InodeOf(file));
}

}  // namespace
