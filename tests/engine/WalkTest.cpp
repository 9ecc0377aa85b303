// What the walk enters and what it says it could not read: links to folders, pseudo file
// systems, overlay mounts, folders no call can open, and descriptors at depth.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "engine/Scanner.h"
#include "engine/Search.h"
#include "platform/MountList.h"
#include "platform/PseudoFileSystem.h"
#include "tests/support/DeepFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/WholeSearch.h"

namespace {

using namespace tspot::engine;
using tspot::test::DeepFolder;
using tspot::test::ScopedMount;
using tspot::test::TempDir;
using tspot::test::WholeSearch;

// A whole search; returns the catalogue's paths relative to `t`, sorted.
struct Searched : WholeSearch<> {
  std::set<std::string> Run(const TempDir& t, const std::string& root) {
    return Run(t, std::vector<std::string>{root});
  }
  std::set<std::string> Run(const TempDir& t, std::vector<std::string> roots) {
    WholeSearch::Run(std::move(roots));
    std::set<std::string> rel;
    for (const auto& f : eng.FileRecords)
      rel.insert(f.Path().compare(0, t.path().size() + 1, t.path() + "/") == 0
                     ? f.Path().substr(t.path().size() + 1)
                     : f.Path());
    return rel;
  }
};

TEST(Walk, FolderLinksInsideAreNotEnteredARootLinkIs) {
  TempDir t;
  t.write("outside/secret.txt", "secret");
  t.write("root/a.txt", "secret");
  ASSERT_EQ(::symlink((t / "outside").c_str(), (t / "root/out").c_str()), 0);
  ASSERT_EQ(::symlink((t / "root").c_str(), (t / "rootlink").c_str()), 0);
  for (bool checkLinks : {false, true}) {
    Searched s;
    s.opts.LeaveLinksUnexamined = !checkLinks;
    EXPECT_EQ(s.Run(t, t / "root"), std::set<std::string>{"root/a.txt"}) << checkLinks;
    EXPECT_TRUE(s.eng.GroupStart.empty());
    Searched viaLink;
    viaLink.opts.LeaveLinksUnexamined = !checkLinks;
    EXPECT_EQ(viaLink.Run(t, t / "rootlink"), std::set<std::string>{"rootlink/a.txt"});
    EXPECT_TRUE(viaLink.eng.Unreadable.empty());
  }
}

TEST(Walk, PseudoFileSystemTypesAndNames) {
  using tspot::platform::IsPseudoFileSystemName;
  using tspot::platform::IsPseudoFileSystemType;
  const struct {
    long type;
    bool pseudo;
  } types[] = {{0x9fa0, true},      {0x62656572, true},  {0x1cd1, true},  {0x63677270, true},
               {0x64626720, true},  {0x74726163, true},  {0xEF53, false}, {0x01021994, false},
               {0x794c7630, false}, {0x9123683E, false}, {0, false}};
  for (const auto& c : types) EXPECT_EQ(IsPseudoFileSystemType(c.type), c.pseudo) << c.type;
  const struct {
    const char* name;
    bool pseudo;
  } names[] = {{"proc", true},   {"devtmpfs", true}, {"sysfs", true},    {"cgroup2", true},
               {"tmpfs", false}, {"ext4", false},    {"overlay", false}, {"", false}};
  for (const auto& c : names) EXPECT_EQ(IsPseudoFileSystemName(c.name), c.pseudo) << c.name;
}

TEST(Walk, ProcMountedInsideIsNotDescendedNamedAsRootItIs) {
  TempDir t;
  t.write("real.txt", "x");
  t.mkdir("proc");
  ScopedMount proc("proc", t / "proc", "proc", "");
  if (!proc.ok()) GTEST_SKIP() << proc.why();
  Searched s;
  s.opts.IncludeEmpty = true;
  EXPECT_EQ(s.Run(t, t.path()), std::set<std::string>{"real.txt"});
  EXPECT_TRUE(s.eng.Unreadable.empty());

  Searched named;
  named.opts.IncludeEmpty = true;
  named.opts.SubDirectories = false;
  EXPECT_EQ(named.Run(t, t / "proc").count("proc/cpuinfo"), 1u);
}

TEST(Walk, OverlayLayersSplitAsTheMountTableWritesThem) {
  using tspot::platform::OverlayLayers;
  const struct {
    const char* options;
    std::vector<std::string> layers;
  } cases[] = {
      {"rw,lowerdir=/l1:/l\\:2,upperdir=/u,workdir=/w,uuid=on", {"/l1", "/l:2", "/u", "/w"}},
      {"rw,lowerdir+=/a,lowerdir+=/b\\054c,datadir+=/d,upperdir=/u,workdir=/w",
       {"/a", "/b,c", "/d", "/u", "/w"}},
      {"rw,lowerdir=/only::/data", {"/only", "/data"}},
      {"rw,relatime,size=1024k", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(OverlayLayers(c.options), c.layers) << c.options;
}

// The view of an overlay shows its lower file under another identity: searched together with
// the lower folder, the two must not come out as two equal files.
TEST(Walk, OverlayViewIsLeftOutWhenItsLayerIsSearched) {
  TempDir t;
  t.write("lower/photo.jpg", "the only copy");
  t.write("upper/new.txt", "written through the view");
  t.mkdir("work");
  t.mkdir("merged");
  ScopedMount ovl(
      "overlay", t / "merged", "overlay",
      "lowerdir=" + t / "lower" + ",upperdir=" + t / "upper" + ",workdir=" + t / "work");
  if (!ovl.ok()) GTEST_SKIP() << ovl.why();
  {
    Searched s;  // one root holding the view and its layers: the layers' names only
    EXPECT_EQ(s.Run(t, t.path()), (std::set<std::string>{"lower/photo.jpg", "upper/new.txt"}));
    EXPECT_TRUE(s.eng.GroupStart.empty());
    EXPECT_TRUE(s.eng.Unreadable.empty());
  }
  {
    Searched s;  // the view alone is searched like any folder
    EXPECT_EQ(s.Run(t, t / "merged"),
              (std::set<std::string>{"merged/photo.jpg", "merged/new.txt"}));
  }
  {
    Searched s;  // both named: the view cannot be searched without doubling, and says so
    EXPECT_EQ(s.Run(t, {t / "lower", t / "merged"}), std::set<std::string>{"lower/photo.jpg"});
    EXPECT_TRUE(s.eng.GroupStart.empty());
    ASSERT_EQ(s.eng.Unreadable.size(), 1u);
    EXPECT_EQ(s.eng.Unreadable[0].path, t / "merged");
    EXPECT_NE(s.Summary().find("1 unreadable"), std::string::npos) << s.Summary();
  }
}

TEST(Walk, AFolderThatCannotBeOpenedIsCountedAndTheWalkGoesOn) {
  TempDir t;
  t.write("a.txt", "same");
  t.write("z/b.txt", "same");
  DeepFolder deep(t.mkdir("m"));
  Searched s;
  EXPECT_EQ(s.Run(t, t.path()), (std::set<std::string>{"a.txt", "z/b.txt"}));
  ASSERT_EQ(s.eng.Unreadable.size(), 1u);
  EXPECT_EQ(s.eng.Unreadable[0].path, deep.tooLong());
  EXPECT_EQ(s.eng.Unreadable[0].text, "File name too long");
  EXPECT_EQ(s.Summary(), "1 groups, 2 files, 4 + 4 = 8 bytes, 1 unreadable");

  Searched empty;  // no group: the summary still says the result is incomplete
  empty.Run(t, t / "m");
  EXPECT_EQ(empty.eng.Unreadable.size(), 1u);
  EXPECT_NE(empty.Summary().find("1 unreadable"), std::string::npos);
}

// The walk reads a folder and closes it before it opens a subfolder: depth costs no
// descriptor.
TEST(Walk, DeepTreeUnderFewDescriptors) {
  TempDir t;
  std::string rel;
  for (int k = 0; k < 200; ++k) {
    rel += "d/";
    t.write(rel + "f", std::string(static_cast<size_t>(k + 1), 'x'));
  }
  int highest = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(d)) highest = std::max(highest, std::atoi(e->d_name));
    ::closedir(d);
  }
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = static_cast<rlim_t>(highest) + 4;  // the walk's folder, the mount table
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  Searched s;
  s.Run(t, t.path());
  ::setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_EQ(s.eng.TotalEntries, 200);
  EXPECT_TRUE(s.eng.Unreadable.empty()) << s.eng.Unreadable.front().path;
}

}  // namespace

namespace {

// The order of a one-thread walk, by a plain recursion: a folder's files in listing order,
// then each subfolder's whole tree in listing order; a folder (device, inode) met before is
// not entered again.
void OneThreadOrder(const std::string& dir, std::set<std::pair<dev_t, ino_t>>& seen,
                    std::vector<std::string>& out) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) return;
  std::vector<std::string> subdirs;
  DIR* d = ::opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (e->d_type == DT_DIR)
      subdirs.push_back(dir + name + "/");
    else
      out.push_back(dir + name);
  }
  ::closedir(d);
  for (const std::string& s : subdirs) OneThreadOrder(s, seen, out);
}

std::vector<std::string> OneThreadOrder(const std::string& root) {
  std::set<std::pair<dev_t, ino_t>> seen;
  std::vector<std::string> out;
  OneThreadOrder(root, seen, out);
  return out;
}

// Walks `root` with the listing threads several times (they finish in other turns each time)
// and expects the catalogue in the order of a one-thread walk every time.
void ExpectTheOrderOfOneWalk(const std::string& root) {
  const std::vector<std::string> expected = OneThreadOrder(root);
  for (int round = 0; round < 5; ++round) {
    SearchResult eng;
    SearchOptions opts;
    SearchObserver observer;
    CancelFlag cancel(observer);
    ProgressPace pace;
    ScanState state{eng, opts, observer, cancel, pace, {}, MountRules()};
    FindFiles(state, root);
    std::vector<std::string> got;
    for (const auto& f : eng.FileRecords) got.push_back(f.Path());
    ASSERT_EQ(got, expected) << "round " << round;
    EXPECT_EQ(eng.TotalEntries, static_cast<int>(expected.size()));
  }
}

}  // namespace

TEST(Walk, ListingThreadsGiveTheOrderOfOneWalk) {
  // Folders of uneven size at three depths, so that the listing threads finish out of turn.
  TempDir t;
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 5; ++b)
      for (int c = 0; c < (a + b) % 4; ++c)
        for (int f = 0; f <= (a * 7 + b * 3 + c) % 40; ++f) {
          const std::string dir = "a" + std::to_string(a) + "/b" + std::to_string(b) +
                                  (c ? "/c" + std::to_string(c) : std::string());
          t.write(dir + "/f" + std::to_string(f), "x");
          if (f == 0) t.write("a" + std::to_string(a) + "/top" + std::to_string(b), "y");
        }
  ASSERT_GT(OneThreadOrder(t.path() + "/").size(), 500u);
  ExpectTheOrderOfOneWalk(t.path() + "/");
}

TEST(Walk, AFolderMountedInsideItselfOrTwiceIsWalkedOnce) {
  // The listing threads list folders ahead of the merge; bind mounts give them a loop and a
  // second way to a folder. Each folder must come into the catalogue once, in the order of a
  // one-thread walk, and the walk must end.
  TempDir t;
  for (int f = 0; f < 30; ++f) {
    t.write("a/f" + std::to_string(f), "1");
    t.write("a/b/g" + std::to_string(f), "2");
    t.write("a/b/c/h" + std::to_string(f), "3");
  }
  t.mkdir("a/loop");
  t.mkdir("a/again");
  ScopedMount loop(t / "a", t / "a/loop", "", "");
  if (!loop.ok()) GTEST_SKIP() << loop.why();
  ScopedMount again(t / "a/b", t / "a/again", "", "");
  ASSERT_TRUE(again.ok()) << again.why();
  ASSERT_EQ(OneThreadOrder(t.path() + "/").size(), 90u);
  ExpectTheOrderOfOneWalk(t.path() + "/");
}

TEST(Walk, LargeFoldersListedInPartsKeepTheirOrder) {
  // Past its first thousand entries a folder is looked at in parts by several threads. Two
  // such folders at once, with subfolders and names a mask rejects among their entries, must
  // come out as one thread lists them.
  TempDir t;
  for (const char* big : {"big1", "nested/big2"})
    for (int i = 0; i < 2600; ++i) {
      const std::string name = std::string(big) + "/e" + std::to_string(i);
      if (i % 97 == 5)
        t.write(name + "/inner", "z");
      else if (i % 89 == 3)
        t.write(name + ".txt", "t");
      else
        t.write(name, std::to_string(i % 13));
    }
  t.write("small/f", "x");
  ExpectTheOrderOfOneWalk(t.path() + "/");

  Searched masked;
  masked.opts.MaskPatterns = "*/*.txt";
  const std::set<std::string> got = masked.Run(t, t.path());
  EXPECT_FALSE(got.empty());
  EXPECT_TRUE(std::none_of(got.begin(), got.end(),
                           [](const std::string& p) { return p.ends_with(".txt"); }));
  EXPECT_TRUE(got.count("big1/e2599"));
  EXPECT_TRUE(got.count("nested/big2/e5/inner"));
}

namespace {

// Cancels the search when the walk comes to a folder whose path holds `at`.
class CancelAt : public SearchObserver {
 public:
  explicit CancelAt(std::string at) : at_(std::move(at)) {}
  void Folder(const std::string& dir) override {
    if (dir.find(at_) != std::string::npos) cancel_ = true;
  }
  bool CancelRequested() override { return cancel_; }

 private:
  std::string at_;
  bool cancel_ = false;
};

}  // namespace

TEST(Walk, ACancelWhileALargeFolderIsListedInPartsEndsTheWalk) {
  TempDir t;
  for (int i = 0; i < 6000; ++i) t.write("a/big/f" + std::to_string(i), "x");
  for (int i = 0; i < 50; ++i) t.write("b" + std::to_string(i) + "/f", "y");
  for (int round = 0; round < 3; ++round) {
    WholeSearch<CancelAt> s("/a/big/");
    s.Run({t.path()});
    EXPECT_LT(s.eng.TotalEntries, 6050);
    EXPECT_TRUE(s.eng.GroupStart.empty());
    EXPECT_TRUE(s.eng.Cancelled);
  }
}
