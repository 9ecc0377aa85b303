#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "engine/Search.h"
#include "platform/Shortcut.h"
#include "tests/support/TempDir.h"
#include "tests/support/WholeSearch.h"

namespace {

using namespace tspot::engine;
using tspot::test::TempDir;
using tspot::test::WholeSearch;

// Runs a whole search of `root` and returns path -> entry (paths relative to the fixture).
struct Searched : WholeSearch<> {
  std::map<std::string, FileRecord> byName;

  void Run(const TempDir& t, const std::string& root) { Run(t, std::vector<std::string>{root}); }
  void Run(const TempDir& t, std::vector<std::string> roots) {
    WholeSearch::Run(std::move(roots));
    for (const auto& f : eng.FileRecords) {
      std::string rel = f.Path().substr(t.path().size() + 1);
      byName[rel] = f;
    }
  }
  bool Has(const std::string& rel) const { return byName.count(rel) != 0; }
  const FileRecord& At(const std::string& rel) { return byName.at(rel); }
};

TEST(Scanner, HiddenSystemAndPlainFiles) {
  TempDir t;
  t.write("a.txt", "hello");
  t.write(".hidden", "hello");
  t.write(".dir/inside.txt", "hello");
  t.write("sub/b.txt", "hello!");
  ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0600), 0);
  Searched s;
  s.Run(t, t.path());
  EXPECT_EQ(s.byName.size(), 2u);
  ASSERT_TRUE(s.Has("a.txt"));
  ASSERT_TRUE(s.Has("sub/b.txt"));
  EXPECT_EQ(s.At("a.txt").Kind(), kPlain);
  EXPECT_EQ(s.At("a.txt").Size, 5);
  EXPECT_EQ(s.At("a.txt").Target(), t / "a.txt");
  EXPECT_EQ(s.eng.TotalEntries, 2);
  EXPECT_EQ(s.eng.TotalEntries, 2);
  // Sorted by size: the 5-byte file first.
  EXPECT_EQ(s.eng.FileRecords[0].Path(), t / "a.txt");
}

TEST(Scanner, SymlinkWithAndWithoutChecking) {
  TempDir t;
  t.write("real.txt", "abc");
  ASSERT_EQ(::symlink((t / "real.txt").c_str(), (t / "link.txt").c_str()), 0);
  ASSERT_EQ(::symlink((t / "missing").c_str(), (t / "dangling").c_str()), 0);
  {
    Searched s;
    s.Run(t, t.path());
    ASSERT_TRUE(s.Has("link.txt"));
    EXPECT_EQ(s.At("link.txt").Kind(), kSymlink);
    EXPECT_EQ(s.At("link.txt").Target(), t / "real.txt");
    EXPECT_EQ(s.At("link.txt").Size, 3);
    ASSERT_TRUE(s.Has("dangling"));
    EXPECT_EQ(s.At("dangling").Target(), "");
    EXPECT_EQ(s.At("dangling").Size, -1);
    EXPECT_EQ(s.eng.FileRecords[0].Path(), t / "dangling");  // -1 sorts first
  }
  {
    Searched s;  // Not checking links: a symlink is no file whose contents could be compared.
    s.opts.LeaveLinksUnexamined = true;
    s.Run(t, t.path());
    EXPECT_FALSE(s.Has("link.txt"));
    EXPECT_EQ(s.byName.size(), 1u);
  }
  {
    // Not even with empty files included: its own entry is no empty file to group with one.
    t.write("empty.txt", "");
    Searched s;
    s.opts.LeaveLinksUnexamined = true;
    s.opts.IncludeEmpty = true;
    s.Run(t, t.path());
    EXPECT_FALSE(s.Has("link.txt"));
    EXPECT_FALSE(s.Has("dangling"));
    EXPECT_TRUE(s.Has("empty.txt") && s.Has("real.txt"));
    EXPECT_EQ(s.byName.size(), 2u);
    EXPECT_TRUE(s.eng.GroupStart.empty());
  }
}

TEST(Scanner, HardLinksAndIgnoreLinks) {
  TempDir t;
  t.write("one.txt", "same");
  ASSERT_EQ(::link((t / "one.txt").c_str(), (t / "two.txt").c_str()), 0);
  t.write("plain.txt", "xyz");
  {
    Searched s;
    s.Run(t, t.path());
    ASSERT_TRUE(s.Has("one.txt") && s.Has("two.txt"));
    EXPECT_EQ(s.At("one.txt").Kind(), kHardLink);
    EXPECT_EQ(s.At("one.txt").Target(), t / "two.txt");
    EXPECT_EQ(s.At("two.txt").Target(), t / "one.txt");
    EXPECT_EQ(s.At("one.txt").Size, 4);
  }
  {
    Searched s;
    s.opts.IgnoreLinks = true;
    s.Run(t, t.path());
    EXPECT_EQ(s.byName.size(), 1u);
    EXPECT_TRUE(s.Has("plain.txt"));
  }
}

TEST(Scanner, ShortcutsEmptyAndMissingTargets) {
  TempDir t;
  std::string empty = t.write("data/empty.bin", "");
  std::string full = t.write("data/full.bin", "12345");
  ASSERT_EQ(tspot::platform::CreateShortcut(empty, t / "to-empty.lnk"), 0);
  ASSERT_EQ(tspot::platform::CreateShortcut(full, t / "to-full.LNK"), 0);
  ASSERT_EQ(tspot::platform::CreateShortcut(t / "gone.bin", t / "to-missing.lnk"), 0);
  t.write("photo.lnk.bak", "notalink");
  Searched s;
  s.Run(t, t.path());
  EXPECT_FALSE(s.Has("to-empty.lnk"));  // its target is empty, so it counts as empty
  ASSERT_TRUE(s.Has("to-full.LNK"));
  EXPECT_EQ(s.At("to-full.LNK").Kind(), kShortcut);
  EXPECT_EQ(s.At("to-full.LNK").Target(), full);
  EXPECT_EQ(s.At("to-full.LNK").Size, 5);
  ASSERT_TRUE(s.Has("to-missing.lnk"));
  EXPECT_EQ(s.At("to-missing.lnk").Size, -1);
  EXPECT_EQ(s.eng.FileRecords[0].Path(), t / "to-missing.lnk");
  EXPECT_EQ(s.At("photo.lnk.bak").Kind(), kPlain);
}

TEST(Scanner, LinkLoopsAndOverlappingRootsScanOnce) {
  TempDir t;
  t.write("a/f.txt", "data");
  t.write("a/b/g.txt", "other");
  ASSERT_EQ(::symlink((t / "a").c_str(), (t / "a/b/up").c_str()), 0);
  ASSERT_EQ(::symlink(".", (t / "a/self").c_str()), 0);
  Searched s;
  s.Run(t, {t / "a", t / "a", t / "a/b"});
  EXPECT_EQ(s.eng.TotalEntries, 2);
}

TEST(Scanner, NonUtf8NameSurvives) {
  TempDir t;
  std::string name = "caf\xe9-\xff.txt";
  t.write(name, "bytes");
  Searched s;
  s.opts.MaskPatterns = "*.txt";
  s.Run(t, t.path());
  ASSERT_EQ(s.eng.TotalEntries, 1);
  EXPECT_EQ(s.eng.FileRecords[0].Path(), t / name);
}

TEST(Scanner, NoSubdirectoriesAndMask) {
  TempDir t;
  t.write("x.txt", "1");
  t.write("x.doc", "2");
  t.write("d/y.txt", "3");
  Searched s;
  s.opts.SubDirectories = false;
  s.opts.MaskPatterns = "*.txt";
  s.Run(t, t.path());
  EXPECT_EQ(s.byName.size(), 1u);
  EXPECT_TRUE(s.Has("x.txt"));
}

// An observer that cancels when the scan enters its n-th folder, and counts the folders
// entered after that.
class CancelAtFolder : public SearchObserver {
 public:
  CancelAtFolder(std::string under, int n) : under_(std::move(under)), n_(n) {}
  void Folder(const std::string& dir) override {
    if (dir.rfind(under_, 0) != 0) return;
    if (cancel_) ++enteredAfterCancel;
    if (++entered == n_) cancel_ = true;
  }
  bool CancelRequested() override { return cancel_; }
  int entered = 0, enteredAfterCancel = 0;

 private:
  std::string under_;
  int n_;
  bool cancel_ = false;
};

TEST(Scanner, CancelKeepsWhatWasFound) {
  // 50 folders of one equal file each: a whole scan lists 50 files in one group.
  TempDir t;
  for (int i = 0; i < 50; ++i) t.write("d" + std::to_string(i) + "/f.txt", "same bytes");
  WholeSearch<CancelAtFolder> cancelled(t / "d", 5);
  cancelled.Run({t.path()});
  const SearchResult& eng = cancelled.eng;
  const CancelAtFolder& host = cancelled.observer;
  // The cancel came in the fifth folder, and no folder was entered after it.
  EXPECT_EQ(host.entered, 5);
  EXPECT_EQ(host.enteredAfterCancel, 0);
  EXPECT_GE(eng.TotalEntries, 4);  // what was found before the cancel stays
  EXPECT_LT(eng.TotalEntries, 50);
  EXPECT_EQ(eng.FileRecords.size(), static_cast<size_t>(eng.TotalEntries));
  EXPECT_TRUE(eng.GroupStart.empty());  // a cancelled scan is not grouped
  EXPECT_EQ(eng.GroupsRecorded, 0);
  EXPECT_TRUE(eng.Cancelled);

  // The same tree searched to the end: every file, one group.
  WholeSearch<> whole;
  whole.Run({t.path()});
  EXPECT_EQ(whole.eng.TotalEntries, 50);
  EXPECT_EQ(whole.eng.GroupStart.size(), 1u);
  EXPECT_FALSE(whole.eng.Cancelled);
}

}  // namespace
