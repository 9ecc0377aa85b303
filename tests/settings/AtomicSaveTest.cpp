/*
 * Checks that IniFile::Save either puts the complete new contents in place or leaves the old file
 * as it was. The tests change x from 1 to 2 in a temporary folder, save, and then look at the
 * result on disk: contents, permission bits, links and the full list of names, which would reveal
 * a leftover temporary file. Failures are provoked with a file size limit, a read-only folder and
 * a loop of links.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "settings/IniFile.h"
#include "tests/support/TempDir.h"

namespace tspot::settings {
namespace {

using test::ReadFile;
using test::TempDir;

const std::string kOld = "[Options]\nx=1\n";
// Saving writes a UTF-8 byte-order mark and CR LF line ends, although the old contents have
// neither.
const std::string kNew = "\xEF\xBB\xBF[Options]\r\nx=2\r\n";

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

mode_t ModeOf(const std::string& path) {
  // Zeroed, so a failed stat yields mode 0, which matches none of the expected modes.
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

bool IsLink(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself; stat would follow it and describe the target.
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Changes x to 2 and saves; returns what Save() said.
bool ChangeAndSave(IniFile& ini) {
  EXPECT_TRUE(ini.WriteInteger("Options", "x", 2));
  return ini.Save();
}

TEST(AtomicSave, ReplacesTheFileAndKeepsItsMode) {
  TempDir dir;
  std::string path = dir.write("tspot.ini", kOld);
  // An unusual mode that differs from the 0600 of a new file, so it can only have been carried
  // over from the old one.
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  IniFile ini(path);
  EXPECT_TRUE(ChangeAndSave(ini));
  EXPECT_FALSE(ini.Modified());
  EXPECT_EQ(ReadFile(path), kNew);
  EXPECT_EQ(ModeOf(path), 0604u);
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"tspot.ini"});
}

TEST(AtomicSave, ANewFileIsPrivate) {
  TempDir dir;
  IniFile ini(dir / "tspot.ini");
  EXPECT_TRUE(ChangeAndSave(ini));
  EXPECT_EQ(ModeOf(dir / "tspot.ini"), 0600u);
}

TEST(AtomicSave, AFullDiskLeavesTheOldFile) {
  TempDir dir;
  std::string path = dir.write("tspot.ini", kOld);
  IniFile ini(path);
  // Makes the contents far larger than the limit of 100 bytes set below.
  ini.WriteString("Options", "padding", std::string(4096, 'p'));
  // A file size limit makes write() fail with EFBIG, as a full disk fails with ENOSPC.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Ignored before the limit is set, because the default action of SIGXFSZ ends the process
  // instead of letting write() return an error.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Lowers the soft limit alone; with the hard limit unchanged, an ordinary user may raise it
  // again afterwards.
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Kept for later, so that the limit and the handler are restored before the result is checked.
  bool saved = ChangeAndSave(ini);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  // The change still counts as unsaved after the failure.
  EXPECT_TRUE(ini.Modified());
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"tspot.ini"});
}

TEST(AtomicSave, AReadOnlyFolderLeavesTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir;
  std::string path = dir.write("ro/tspot.ini", kOld);
  // Without write permission on the folder, no file can be created in it or renamed over the old
  // one.
  ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);
  IniFile ini(path);
  EXPECT_FALSE(ChangeAndSave(ini));
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(Names(dir / "ro"), std::set<std::string>{"tspot.ini"});
}

TEST(AtomicSave, ASymbolicLinkIsWrittenThroughAndStaysALink) {
  // tspot.ini -> hop/next.ini (relative) -> <abs>/real/settings.ini
  TempDir dir;
  std::string target = dir.write("real/settings.ini", kOld);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  dir.mkdir("hop");
  ASSERT_EQ(::symlink(target.c_str(), (dir / "hop/next.ini").c_str()), 0);
  // A relative target is resolved from the folder holding the link, not from the current
  // directory.
  ASSERT_EQ(::symlink("hop/next.ini", (dir / "tspot.ini").c_str()), 0);
  {
    IniFile ini(dir / "tspot.ini");
    EXPECT_EQ(ini.ReadInteger("Options", "x", 0), 1);
    EXPECT_TRUE(ChangeAndSave(ini));
  }
  EXPECT_TRUE(IsLink(dir / "tspot.ini"));
  EXPECT_TRUE(IsLink(dir / "hop/next.ini"));
  EXPECT_EQ(ReadFile(target), kNew);
  EXPECT_EQ(ModeOf(target), 0640u);
  // Neither the folder of the target nor that of the link in between keeps a temporary file.
  EXPECT_EQ(Names(dir / "real"), std::set<std::string>{"settings.ini"});
  EXPECT_EQ(Names(dir / "hop"), std::set<std::string>{"next.ini"});
}

TEST(AtomicSave, ADanglingLinkGetsItsTargetCreated) {
  TempDir dir;
  dir.mkdir("real");
  // The folder real exists but the file in it does not, so Save has to create it where the link
  // points.
  ASSERT_EQ(::symlink("real/settings.ini", (dir / "tspot.ini").c_str()), 0);
  {
    IniFile ini(dir / "tspot.ini");
    EXPECT_TRUE(ChangeAndSave(ini));
  }
  EXPECT_TRUE(IsLink(dir / "tspot.ini"));
  EXPECT_EQ(ReadFile(dir / "real/settings.ini"), kNew);
}

TEST(AtomicSave, ALinkLoopFails) {
  TempDir dir;
  ASSERT_EQ(::symlink("b.ini", (dir / "a.ini").c_str()), 0);
  ASSERT_EQ(::symlink("a.ini", (dir / "b.ini").c_str()), 0);
  IniFile ini(dir / "a.ini");
  // a.ini and b.ini point at each other, so there is no final target; Save reports failure and
  // both names remain.
  EXPECT_FALSE(ChangeAndSave(ini));
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a.ini", "b.ini"}));
}

}  // namespace
}  // namespace tspot::settings
