/*
 * Checks the path, folder and identity helpers, then mount lookup and text folding. The path
 * functions are compared on plain strings, while the folder and identity tests build real files
 * and links in a temporary folder. Identity is the value IdOf gives for a stat result, so equal
 * values mean one file reached under several names.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "platform/CaseFold.h"
#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "platform/Mounts.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::platform;
using tspot::test::TempDir;

TEST(FileSystem, PathPieces) {
  struct Case {
    const char* path;
    const char* base;
    const char* dir;
    const char* ext;
  };
  // The folder part keeps its last slash, so folder and base name joined give the path again. The
  // extension starts at the last dot of the base name: a dot in a folder does not count, and
  // ".profile" is all extension.
  const Case cases[] = {
      {"/a/b.txt", "b.txt", "/a/", ".txt"},
      {"b", "b", "", ""},
      {"/a.d/b", "b", "/a.d/", ""},
      {"/x/.profile", ".profile", "/x/", ".profile"},
      {"/x/a.tar.gz", "a.tar.gz", "/x/", ".gz"},
      {"/", "", "/", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BaseName(c.path), c.base) << c.path;
    EXPECT_EQ(DirPart(c.path), c.dir) << c.path;
    EXPECT_EQ(Extension(c.path), c.ext) << c.path;
  }
}

TEST(FileSystem, LexicalPaths) {
  EXPECT_EQ(LexicallyNormal("/a//b/./c/../d"), "/a/b/d");
  EXPECT_EQ(LexicallyNormal("/../.."), "/");
  EXPECT_EQ(AbsoluteLexical("/data/"), "/data/");
  EXPECT_EQ(AbsoluteLexical("/"), "/");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  // The x is dropped by text alone, so it need not exist.
  EXPECT_EQ(AbsoluteLexical("x/../y"), LexicallyNormal(std::string(cwd) + "/y"));
}

TEST(FileSystem, DirReaderListsEveryEntryOnceWithTypes) {
  TempDir t;
  t.write("f", "1");
  t.mkdir("d");
  ASSERT_EQ(::symlink("f", (t / "l").c_str()), 0);
  for (int i = 0; i < 3000; ++i) t.write("many/" + std::to_string(i), "");
  DirReader r(t.path());
  ASSERT_TRUE(r.ok());
  std::set<std::string> names;
  r.forEach([&](const DirEntry& e) {
    names.insert(std::string(e.name));
    if (e.name == "d") {
      EXPECT_EQ(e.type, DT_DIR);
    }
    return true;
  });
  EXPECT_EQ(names, (std::set<std::string>{"f", "d", "l", "many"}));
  DirReader many(t / "many");
  int n = 0;
  // Counting calls catches an entry reported twice, which the set above would hide; true asks for
  // the next entry.
  many.forEach([&](const DirEntry&) { return ++n, true; });
  EXPECT_EQ(n, 3000);
  EXPECT_FALSE(DirReader(t / "missing").ok());
}

TEST(FileSystem, IdentityAndExistence) {
  TempDir t;
  std::string f = t.write("f", "x");
  ASSERT_EQ(::link(f.c_str(), (t / "g").c_str()), 0);
  ASSERT_EQ(::symlink(f.c_str(), (t / "s").c_str()), 0);
  EXPECT_EQ(IdOf(*Stat(f)), IdOf(*Stat(t / "g")));
  EXPECT_EQ(IdOf(*Stat(f)), IdOf(*Stat(t / "s")));
  // LStat looks at the link itself, which has its own inode.
  EXPECT_NE(IdOf(*Stat(f)), IdOf(*LStat(t / "s")));
  EXPECT_TRUE(FileExists(t / "s"));
  EXPECT_FALSE(FileExists(t.path()));
  EXPECT_EQ(RealPath(t / "s"), RealPath(f));
  EXPECT_EQ(RealPath(t / "nothing"), "");
}

TEST(Mounts, MountPointAndLinkSupport) {
  EXPECT_EQ(MountPointOf("/"), "/");
  if (::access("/dev/shm", F_OK) == 0) {
    // The test makes no x/y; the answer is the mount that covers the path.
    EXPECT_EQ(MountPointOf("/dev/shm/x/y"), "/dev/shm");
  }
  EXPECT_FALSE(SupportsLinks(0x4d44));      // FAT
  EXPECT_FALSE(SupportsLinks(0x2011BAB0));  // exFAT
  EXPECT_TRUE(SupportsLinks(0xEF53));       // ext4
  EXPECT_TRUE(SupportsLinks(FileSystemType("/")));
}

TEST(CaseFold, UnicodeAndBytes) {
  EXPECT_TRUE(EqualsIgnoreCase("Ärger", "äRGER"));
  EXPECT_FALSE(EqualsIgnoreCase("a", "b"));
  EXPECT_EQ(ToUpperUtf8("a\xff"), "A\xff");
  EXPECT_LT(CompareIgnoreCase("", "a"), 0);
  // A byte that is not UTF-8 becomes 0xDC00 plus its value: 0xDC00 + 0xFF = 0xDCFF.
  EXPECT_EQ(DecodeUtf8Lossless("\xff").front(), char32_t(0xDCFF));
  EXPECT_EQ(ErrorText(ENOENT), "No such file or directory");
}

}  // namespace
