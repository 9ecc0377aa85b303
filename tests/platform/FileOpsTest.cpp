/*
 * Runs the calls that rename, link, copy and remove files in a fresh temporary folder for each
 * test, and judges them by their result, 0 or an errno value, and by what the folder holds
 * afterwards. Several names carry bytes such as \xff that are not UTF-8, so paths have to pass
 * through as bytes. Steps within a test build on each other: a successful rename takes the source
 * away, and later lines rely on that.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::platform;
using tspot::test::ReadFile;
using tspot::test::TempDir;

// The entries are sorted because readdir promises no order, and hidden ones are kept, so a
// leftover temporary file would show. A folder that cannot be opened gives an empty list.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
    ::closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FileOps, RenameNeverReplaces) {
  TempDir t;
  std::string a = t.write("a\xff", "a"), b = t.write("b", "b");
  // A check that follows links would take this name for free, since its target does not exist; the
  // rename must still see it as taken.
  ASSERT_EQ(::symlink("nowhere", (t / "dangling").c_str()), 0);
  EXPECT_EQ(RenameNoReplace(a, b), EEXIST);
  EXPECT_EQ(RenameNoReplace(a, t / "dangling"), EEXIST);
  EXPECT_EQ(ReadFile(b), "b");
  EXPECT_EQ(RenameNoReplace(a, t / "c\xfe"), 0);
  EXPECT_EQ(ReadFile(t / "c\xfe"), "a");
  EXPECT_EQ(RenameNoReplace(a, t / "d"), ENOENT);
}

// The last resort of volumes with neither RENAME_NOREPLACE nor hard links (exFAT, FAT), here
// on the test's own folder; the volume tests run it on exFAT through FUSE.
TEST(FileOps, RenameIfFreeNeverReplaces) {
  TempDir t;
  std::string a = t.write("a\xff", "a"), b = t.write("b", "b");
  ASSERT_EQ(::symlink("nowhere", (t / "dangling").c_str()), 0);
  EXPECT_EQ(RenameIfFree(a, b), EEXIST);
  EXPECT_EQ(RenameIfFree(a, t / "dangling"), EEXIST);
  EXPECT_EQ(ReadFile(b), "b");
  EXPECT_EQ(RenameIfFree(a, t / "c\xfe"), 0);
  EXPECT_EQ(ReadFile(t / "c\xfe"), "a");
  EXPECT_EQ(RenameIfFree(a, t / "d"), ENOENT);
  // The source exists here, so ENOENT comes from the missing target folder.
  EXPECT_EQ(RenameIfFree(t / "c\xfe", t / "no/such/folder"), ENOENT);
  EXPECT_EQ(Names(t.path()), (std::vector<std::string>{"b", "c\xfe", "dangling"}));
}

TEST(FileOps, LinksNeverReplace) {
  TempDir t;
  std::string a = t.write("a", "a"), b = t.write("b", "b");
  EXPECT_EQ(HardLink(a, b), EEXIST);
  EXPECT_EQ(SymLink(a, b), EEXIST);
  EXPECT_EQ(ReadFile(b), "b");
  EXPECT_EQ(HardLink(a, t / "h"), 0);
  EXPECT_EQ(Stat(t / "h")->st_ino, Stat(a)->st_ino);
  EXPECT_EQ(SymLink(a, t / "s"), 0);
  EXPECT_EQ(RealPath(t / "s"), RealPath(a));
  EXPECT_EQ(RemoveFile(t / "s"), 0);
  EXPECT_EQ(ReadFile(a), "a");
  EXPECT_EQ(RemoveFile(t / "s"), ENOENT);
}

TEST(FileOps, CopyKeepsContentsModeAndTimesUnderTheNewName) {
  TempDir t;
  std::string big(3 << 20, '\0');
  // The pattern covers all 256 byte values, as 7 is odd, and wraps: i = 37 gives 259, stored as
  // byte 3.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  std::string src = t.write("src", big);
  ASSERT_EQ(::chmod(src.c_str(), 0751), 0);
  // The first pair is the access time, the second the modification time; 999 ns would turn into 0
  // if the copy kept only microseconds.
  struct timespec times[2] = {{111, 5}, {222, 999}};
  ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
  ASSERT_EQ(::symlink(src.c_str(), (t / "via").c_str()), 0);

  FileId made;
  ASSERT_EQ(CopyFile(t / "via", t / "copy\xff", nullptr, &made), 0);
  auto st = LStat(t / "copy\xff");
  ASSERT_TRUE(st);
  EXPECT_TRUE(S_ISREG(st->st_mode));
  EXPECT_EQ(IdOf(*st), made);
  EXPECT_NE(st->st_ino, Stat(src)->st_ino);
  EXPECT_EQ(st->st_mode & 07777, 0751u);
  EXPECT_EQ(st->st_mtim.tv_sec, 222);
  EXPECT_EQ(st->st_mtim.tv_nsec, 999);
  EXPECT_EQ(ReadFile(t / "copy\xff"), big);
  EXPECT_EQ(Names(t.path()), (std::vector<std::string>{"copy\xff", "src", "via"}));
}

TEST(FileOps, CopyToATakenNameFailsAndLeavesNoTemporaryFile) {
  TempDir t;
  std::string src = t.write("src", "new"), dst = t.write("dst", "old");
  EXPECT_EQ(CopyFile(src, dst, nullptr), EEXIST);
  EXPECT_EQ(ReadFile(dst), "old");
  EXPECT_EQ(CopyFile(t / "missing", t / "x", nullptr), ENOENT);
  EXPECT_EQ(CopyFile(t.path(), t / "x", nullptr), EISDIR);
  EXPECT_EQ(Names(t.path()), (std::vector<std::string>{"dst", "src"}));
}

TEST(FileOps, CopyOverReplacesOnlyTheFileItWasGiven) {
  TempDir t;
  std::string src = t.write("src", "contents");
  ASSERT_EQ(::symlink(src.c_str(), (t / "link").c_str()), 0);
  FileId link = IdOf(*LStat(t / "link"));
  // The third argument gives the file to replace by its identity. This is the identity of src,
  // while the name "link" holds the symlink itself, so the two differ.
  FileId other = IdOf(*LStat(src));

  // The name now holds another file than the one to replace: refused.
  EXPECT_EQ(CopyFile(src, t / "link", &other), EEXIST);
  EXPECT_EQ(ReadFile(t / "link"), "contents");
  EXPECT_TRUE(S_ISLNK(LStat(t / "link")->st_mode));
  // With a file to replace given, a free name is an error, not a place to create the copy.
  EXPECT_EQ(CopyFile(src, t / "gone", &link), ENOENT);

  EXPECT_EQ(CopyFile(src, t / "link", &link), 0);
  auto st = LStat(t / "link");
  EXPECT_TRUE(S_ISREG(st->st_mode));
  EXPECT_EQ(ReadFile(t / "link"), "contents");
  EXPECT_EQ(Names(t.path()), (std::vector<std::string>{"link", "src"}));
}

}  // namespace
