// The folders held open for the comparison: which one a path is opened from, and that the name
// below it opens the very file the whole path names.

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

// The inode `path` opens to from the folder `b`, or 0 when it does not open.
ino_t InodeThrough(FolderHandles::Below b, const std::string& path) {
  const int fd = ::openat(b.folder, path.c_str() + b.offset, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  const int rc = ::fstat(fd, &st);
  ::close(fd);
  return rc == 0 ? st.st_ino : 0;
}

ino_t InodeThrough(const FolderHandles& h, const std::string& path) {
  return InodeThrough(h.Find(path), path);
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

// A file's own folder is held from its first file on and opens it by its bare name; files right
// in a searched folder, links' targets elsewhere, a folder that cannot be opened and folders
// past the last slot are opened from the searched folder (or by the whole path) as before.
TEST(FolderHandles, AFileIsOpenedFromItsOwnFolderWhileFoldersMayBeHeld) {
  TempDir t;
  const std::string root = t / "r/";
  const std::string deep = t / "r/a/b/";
  const std::string other = t / "r/c/";
  const std::string gone = t / "r/gone/";
  const std::string f1 = t.write("r/a/b/f1", "1"), f2 = t.write("r/a/b/f2", "2");
  const std::string g = t.write("r/c/g", "3"), top = t.write("r/top", "4");
  const std::string outside = t.write("z/i", "5");
  FolderHandles h({root}, /*mostFolders=*/2);
  const auto rootOffset = static_cast<uint32_t>(root.size());

  const FolderHandles::Below b1 = h.InFolder(f1, deep);
  EXPECT_EQ(b1.offset, deep.size());
  EXPECT_EQ(InodeThrough(b1, f1), InodeOf(f1));
  const FolderHandles::Below b2 = h.InFolder(f2, deep);  // the same folder, the same handle
  EXPECT_EQ(b2.folder, b1.folder);
  EXPECT_EQ(InodeThrough(b2, f2), InodeOf(f2));
  EXPECT_EQ(h.InFolder(top, root).offset, rootOffset);  // right in the searched folder
  const std::string outsideFolder = t / "z/";
  EXPECT_EQ(h.InFolder(outside, outsideFolder).folder, AT_FDCWD);
  EXPECT_EQ(h.InFolder(f1, other).offset, rootOffset);  // a folder that is not the file's
  // A folder removed since the walk falls back, and takes no slot.
  const FolderHandles::Below missing = h.InFolder(gone + "x", gone);
  EXPECT_EQ(missing.offset, rootOffset);
  // The second slot goes to the next folder; a third folder finds none left.
  const FolderHandles::Below bg = h.InFolder(g, other);
  EXPECT_EQ(bg.offset, other.size());
  EXPECT_EQ(InodeThrough(bg, g), InodeOf(g));
  // (A folder is named by the address of its path, which the catalogue keeps for the search.)
  const std::string third = t.write("r/d/x", "6");
  const std::string thirdFolder = t / "r/d/";
  const FolderHandles::Below bx = h.InFolder(third, thirdFolder);
  EXPECT_EQ(bx.offset, rootOffset);
  EXPECT_EQ(InodeThrough(bx, third), InodeOf(third));
}

}  // namespace
