#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Trash.h"
#include "platform/VolumeTrash.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestVolume.h"

namespace {

namespace fs = std::filesystem;
using namespace tspot::platform;
using tspot::test::ReadFile;

// A folder on a disk volume (where the home trash can take files), holding this program's own
// home trash: $XDG_DATA_HOME is set before main, as GLib reads it once per process.
struct DiskHome {
  std::string path;
  DiskHome() {
    const char* t = std::getenv("TMPDIR");
    path = std::string(t && *t ? t : "/tmp") + "/tspot-trash-XXXXXX";
    if (!::mkdtemp(path.data())) std::abort();
    ::setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
  }
  ~DiskHome() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};
DiskHome& Home() {
  static DiskHome h;
  return h;
}
const bool kHomeSet = !Home().path.empty();

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Trash, TheFileAndItsTrashInfoGoToTheHomeTrash) {
  ASSERT_TRUE(kHomeSet);
  std::string name = "doc\xe9 1.txt";  // Latin-1 byte: not UTF-8
  std::string file = Home().path + "/" + name;
  Write(file, "contents");
  std::string message;
  int err = MoveToTrash(file, &message);
  if (err == ENOTSUP) GTEST_SKIP() << "no home trash on this volume: " << message;
  ASSERT_EQ(err, 0) << message;
  EXPECT_FALSE(LStat(file));
  std::string trash = Home().path + "/data/Trash/";
  EXPECT_EQ(ReadFile(trash + "files/" + name), "contents");
  std::string info = ReadFile(trash + "info/" + name + ".trashinfo");
  EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
  EXPECT_NE(info.find("Path=" + Home().path + "/doc%E9%201.txt\n"), std::string::npos) << info;
  EXPECT_NE(info.find("DeletionDate="), std::string::npos);

  // A symbolic link goes itself, not what it points to.
  Write(Home().path + "/target", "t");
  ASSERT_EQ(::symlink("target", (Home().path + "/link").c_str()), 0);
  ASSERT_EQ(MoveToTrash(Home().path + "/link"), 0);
  EXPECT_EQ(ReadFile(Home().path + "/target"), "t");
  EXPECT_TRUE(S_ISLNK(LStat(trash + "files/link")->st_mode));
}

TEST(Trash, FailuresKeepTheFileAndSayWhy) {
  std::string message;
  EXPECT_EQ(MoveToTrash(Home().path + "/missing", &message), ENOENT);
  EXPECT_FALSE(message.empty());

  // GIO does not trash on system mounts such as /dev/shm.
  tspot::test::TempDir t;
  if (t.path().rfind("/dev/shm/", 0) != 0) GTEST_SKIP() << "no /dev/shm here";
  std::string f = t.write("f", "x");
  message.clear();
  EXPECT_NE(MoveToTrash(f, &message), 0);
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(ReadFile(f), "x");
}

// The entry a file became is found by its identity, also when an older file of the same name
// is in the trash already (GIO then gives the new one another name).
TEST(Trash, TheEntryOfEachTrashedFileIsFoundByItsIdentity) {
  ASSERT_TRUE(kHomeSet);
  const std::string file = Home().path + "/same name";
  std::vector<TrashEntry> entries;
  for (const char* bytes : {"first", "second"}) {
    Write(file, bytes);
    TrashEntry where;
    std::string message;
    int err = MoveToTrash(file, &message, &where);
    if (err == ENOTSUP) GTEST_SKIP() << "no home trash on this volume: " << message;
    ASSERT_EQ(err, 0) << message;
    ASSERT_TRUE(where.found());
    EXPECT_EQ(ReadFile(where.file), bytes);
    EXPECT_NE(ReadFile(where.info).find("Path=" + Home().path + "/same%20name\n"),
              std::string::npos);
    EXPECT_EQ(IdOf(*LStat(where.file)), where.id);
    entries.push_back(where);
  }
  EXPECT_NE(entries[0].file, entries[1].file);
  EXPECT_NE(entries[0].info, entries[1].info);
}

// The trash at the top of a volume, as made while the home folder is missing (GIO then refuses
// every file): the freedesktop layout, a relative Path= with its bytes escaped, a second entry
// of one name numbered, and nothing replaced.
TEST(Trash, AVolumesOwnTrashTakesFilesWithoutTheHomeFolder) {
  tspot::test::TempDir work("/tmp");
  const std::string name = "a b\xc3\xa9.txt";
  // exFAT through FUSE: a stick as users have them, without RENAME_NOREPLACE or hard links.
  tspot::test::TestVolume v(tspot::test::VolumeKind::ExfatFuse, work.path(),
                            {{"d/" + name, "one"}, {"e/" + name, "two"}});
  if (!v.ok()) GTEST_SKIP() << v.why();
  const std::string trash = v.top() + "/.Trash-" + std::to_string(::getuid());
  std::vector<TrashEntry> entries;
  for (const char* folder : {"d/", "e/"}) {
    const std::string path = v / (folder + name);
    auto st = LStat(path);
    ASSERT_TRUE(st);
    std::string message;
    TrashEntry e;
    ASSERT_EQ(TrashAtVolumeTop(path, &message, &e), 0) << message;
    EXPECT_FALSE(LStat(path));
    EXPECT_EQ(e.id, IdOf(*st));
    EXPECT_EQ(FindTrashEntry(path, IdOf(*st)).file, e.file);
    const std::string info = ReadFile(e.info);
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + std::string(folder) + "a%20b%C3%A9.txt\n", 0), 0u)
        << info;
    EXPECT_NE(info.find("\nDeletionDate="), std::string::npos);
    entries.push_back(e);
  }
  EXPECT_EQ(entries[0].file, trash + "/files/" + name);
  EXPECT_EQ(entries[1].file, trash + "/files/a b\xc3\xa9.2.txt");
  EXPECT_EQ(entries[1].info, trash + "/info/a b\xc3\xa9.2.txt.trashinfo");
  EXPECT_EQ(ReadFile(entries[0].file), "one");
  EXPECT_EQ(ReadFile(entries[1].file), "two");
  auto st = LStat(trash);
  ASSERT_TRUE(st);
  EXPECT_TRUE(S_ISDIR(st->st_mode));
}

}  // namespace
