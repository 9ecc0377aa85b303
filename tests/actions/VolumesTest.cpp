// The actions on the volumes people plug in: exFAT, NTFS and FAT through FUSE, the kernel's
// drivers where this kernel has them, and tmpfs; each action with the trash or without it,
// then undone, with every file's contents checked before and after.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include <map>
#include <string>
#include <vector>

#include "actions/Batch.h"
#include "actions/Journal.h"
#include "actions/ListActionHost.h"
#include "actions/Undo.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemIdentity.h"
#include "tests/actions/Fixture.h"
#include "tests/support/ListedSearch.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestVolume.h"

namespace {

using namespace tspot::actions;
using tspot::test::DiskDir;
using tspot::test::ListedSearch;
using tspot::test::ReadFile;
using tspot::test::TempDir;
using tspot::test::TestVolume;
using tspot::test::VolumeKind;

const std::map<std::string, std::string> kFiles{{"a/one", "first group"},
                                                {"b/one", "first group"},
                                                {"a/two", "second group!"},
                                                {"b/Two", "second group!"},
                                                {"a/alone", "unique"}};

// What each file system lets the actions do.
bool HoldsLinks(VolumeKind k) {
  return k == VolumeKind::NtfsFuse || k == VolumeKind::KernelNtfs3 || k == VolumeKind::Tmpfs;
}

struct Case {
  VolumeKind kind;
  BatchMode mode;
  bool recycle;
};

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  const char* mode = c.mode == BatchMode::Delete     ? "delete"
                     : c.mode == BatchMode::HardLink ? "hardlink"
                     : c.mode == BatchMode::Shortcut ? "shortcut"
                                                     : "symlink";
  return std::string(tspot::test::VolumeName(c.kind)) + "_" + mode + (c.recycle ? "_trash" : "");
}

// Every name under `top` (outside the volume's trash) with its bytes; a symbolic link as
// "-> target".
std::map<std::string, std::string> Contents(const std::string& top) {
  std::map<std::string, std::string> out;
  for (const auto& [rel, bytes] : kFiles) {
    (void)bytes;
    const std::string path = top + "/" + rel;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    out[rel] = S_ISLNK(st.st_mode) ? "-> " + tspot::test::LinkText(path) : ReadFile(path);
  }
  return out;
}

class Volumes : public testing::TestWithParam<Case> {};

TEST_P(Volumes, EachActionIsDoneOrRefusedWithItsReasonAndUndoneWithNothingLost) {
  const Case c = GetParam();
  DiskDir work;  // the image and the journal live on a disk volume
  TestVolume volume(c.kind, work.path(), kFiles);
  if (!volume.ok()) GTEST_SKIP() << tspot::test::VolumeName(c.kind) << ": " << volume.why();
  ASSERT_EQ(Contents(volume.top()), kFiles);

  ListedSearch search;
  search.Run({volume.top()});
  ASSERT_EQ(search.lists.GroupCount(), 2);
  ListActionHost host(search.eng, search.lists);
  host.recycle = c.recycle;
  std::vector<std::string> told;
  host.onMessage = [&](const std::string&, const std::string& text, Buttons) {
    told.push_back(text);
    return Answer::Ok;
  };
  const std::string journalPath = work / "state/journal.jsonl";
  auto journal = std::make_shared<Journal>(journalPath, "test");
  host.SetJournal(journal);
  const BatchResult r = RunBatch(host, c.mode);

  const bool links = c.mode == BatchMode::HardLink || c.mode == BatchMode::SymLink;
  if (volume.readOnly()) {
    // Nothing can change; every refusal says why, and nothing was set aside.
    EXPECT_EQ(Contents(volume.top()), kFiles);
    ASSERT_FALSE(told.empty());
    for (const std::string& t : told) EXPECT_NE(t.find("ead-only"), std::string::npos) << t;
    return;
  }
  if (links && !HoldsLinks(c.kind)) {
    // Known before anything is touched, refused file by file, and the batch goes on.
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(Contents(volume.top()), kFiles);
    ASSERT_EQ(told.size(), 2u);
    for (const std::string& t : told)
      EXPECT_EQ(t.rfind(volume.top() + " is on a file system that cannot hold ", 0), 0u) << t;
    EXPECT_FALSE(LastRun(Journal::Read(journalPath)).has_value());
    return;
  }
  if (c.kind == VolumeKind::Tmpfs && c.recycle) {
    // The desktop's trash takes nothing from a tmpfs (a system-internal file system): refused
    // with its reason, and the file stays.
    EXPECT_EQ(Contents(volume.top()), kFiles);
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told[0].find("not supported"), std::string::npos) << told[0];
    return;
  }
  ASSERT_FALSE(r.stopped) << (told.empty() ? "" : told[0]);
  EXPECT_TRUE(told.empty()) << told[0];
  ASSERT_EQ(host.steps.size(), 2u);
  // The kept files hold their bytes; each other name is gone or a link to its kept file.
  const auto after = Contents(volume.top());
  for (const Step& s : host.steps) {
    const std::string rel = s.path.substr(volume.top().size() + 1);
    const std::string keptRel = s.kept.substr(volume.top().size() + 1);
    EXPECT_EQ(after.at(keptRel), kFiles.at(keptRel));
    if (c.mode == BatchMode::Delete) {
      EXPECT_EQ(after.count(rel), 0u) << rel;
    } else if (c.mode == BatchMode::Shortcut) {
      // A shortcut file of its own takes the name with ".lnk" added.
      EXPECT_EQ(after.count(rel), 0u) << rel;
      EXPECT_EQ(s.newPath, s.path + ".lnk");
      EXPECT_TRUE(tspot::platform::FileExists(s.newPath)) << s.newPath;
    } else if (c.mode == BatchMode::HardLink) {
      EXPECT_EQ(after.at(rel), kFiles.at(rel)) << rel;
    } else {
      EXPECT_EQ(after.at(rel), "-> " + s.kept) << rel;
    }
  }

  const auto plan = LastRun(Journal::Read(journalPath));
  ASSERT_TRUE(plan.has_value());
  std::vector<UndoOutcome> outcomes;
  const UndoResult u = RunUndo(*plan, journal.get(), SystemOps(),
                               [&](const UndoOutcome& o) { outcomes.push_back(o); });
  for (const UndoOutcome& o : outcomes)
    EXPECT_TRUE(o.done || o.forGood) << o.path << ": " << o.text;
  if (c.mode == BatchMode::Delete && !c.recycle) {
    // Deleted for good, as the plan said; the rest is as it was.
    EXPECT_EQ(u.cannot, 2);
    for (const Step& s : host.steps) {
      const std::string keptRel = s.kept.substr(volume.top().size() + 1);
      EXPECT_EQ(Contents(volume.top()).at(keptRel), kFiles.at(keptRel));
    }
    return;
  }
  EXPECT_EQ(u.done, 2);
  EXPECT_EQ(u.left, 0);
  EXPECT_EQ(Contents(volume.top()), kFiles);
  // Nothing is left to undo.
  EXPECT_FALSE(LastRun(Journal::Read(journalPath)).has_value());
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (VolumeKind k :
       {VolumeKind::ExfatFuse, VolumeKind::NtfsFuse, VolumeKind::FatFuseRo, VolumeKind::KernelVfat,
        VolumeKind::KernelExfat, VolumeKind::KernelNtfs3, VolumeKind::Tmpfs})
    for (BatchMode m :
         {BatchMode::Delete, BatchMode::HardLink, BatchMode::SymLink, BatchMode::Shortcut})
      for (bool recycle : {false, true})
        // A tmpfs has no trash: a replacement's backup would stay beside the link.
        if (!(k == VolumeKind::Tmpfs && recycle && m != BatchMode::Delete))
          cases.push_back({k, m, recycle});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(FileSystems, Volumes, testing::ValuesIn(AllCases()), CaseName);

// A FUSE volume numbers its files in the order they are looked up: after a remount another
// file may carry a cached file's inode, size and times (exFAT through FUSE reports the change
// time equal to the modification time, so old times pass the cache's settling rule). Its files
// are read every time and nothing of them is kept.
TEST(VolumeCache, FuseVolumesAreSearchedWithoutTheContentsCache) {
  DiskDir work;
  TempDir cache;
  std::string saved;
  if (const char* old = std::getenv("XDG_CACHE_HOME")) saved = old;
  ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  struct Restore {
    std::string& saved;
    ~Restore() {
      if (saved.empty())
        ::unsetenv("XDG_CACHE_HOME");
      else
        ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    }
  } restore{saved};
  for (int mount = 0; mount < 2; ++mount) {
    SCOPED_TRACE(mount);
    // The second volume holds other bytes under the same names, sizes and times.
    const std::map<std::string, std::string> files =
        mount == 0
            ? std::map<std::string, std::string>{{"p", "same"}, {"q", "same"}, {"r", "diff"}}
            : std::map<std::string, std::string>{{"p", "diff"}, {"q", "same"}, {"r", "same"}};
    TestVolume volume(VolumeKind::ExfatFuse, work.path(), files);
    if (!volume.ok()) GTEST_SKIP() << volume.why();
    for (const auto& [rel, bytes] : files) {
      (void)bytes;
      const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, (volume / rel).c_str(), old, 0), 0);
    }
    struct stat st;
    ASSERT_EQ(::stat((volume / "p").c_str(), &st), 0);
    EXPECT_EQ(tspot::platform::FileSystemIdentity(volume / "p", st.st_dev), "");
    for (int round = 0; round < 2; ++round) {
      ListedSearch search;
      search.opts.UseCache = true;
      search.Run({volume.top()});
      EXPECT_EQ(search.eng.CachedDigestCount, 0) << round;
      EXPECT_EQ(search.eng.DigestGroupCount, 0) << round;
      ASSERT_EQ(search.lists.GroupCount(), 1) << round;
      EXPECT_EQ(search.eng.GroupsRecorded, 1) << round;
    }
  }
}

}  // namespace
