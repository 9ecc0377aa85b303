// Sharing data on real copy-on-write volumes: a Btrfs and an XFS image, loop-mounted for the
// test (as root; skipped with the reason where the tools, loop devices or mounting are
// refused), and a volume without sharing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "actions/Batch.h"
#include "actions/CloneAction.h"
#include "actions/Journal.h"
#include "actions/Undo.h"
#include "platform/Dedupe.h"
#include "tests/actions/FakeHost.h"
#include "tests/actions/Fixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::actions;
using tspot::test::FakeHost;
using tspot::test::ReadFile;
using tspot::test::TempDir;

// A file system image made and loop-mounted in a temporary folder on disk, for the scope.
class LoopVolume {
 public:
  explicit LoopVolume(const std::string& type) {
    const char* tmp = std::getenv("TMPDIR");
    base_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/tspot-vol-XXXXXX";
    if (!::mkdtemp(base_.data())) {
      why_ = "no temporary folder";
      return;
    }
    mount_ = base_ + "/mnt";
    const std::string image = base_ + "/image";
    const std::string mkfs = type == "btrfs" ? "mkfs.btrfs -q -f " : "mkfs.xfs -q -f ";
    const std::string make = "truncate -s 320M " + image + " && " + mkfs + image +
                             " >/dev/null 2>&1 && mkdir " + mount_ + " && mount -o loop " + image +
                             " " + mount_ + " 2>/dev/null";
    ok_ = std::system(make.c_str()) == 0;
    if (!ok_) why_ = "cannot make and loop-mount a " + type + " image here";
  }
  ~LoopVolume() {
    if (ok_) ::umount2(mount_.c_str(), MNT_DETACH);
    std::system(("rm -rf " + base_).c_str());
  }
  LoopVolume(const LoopVolume&) = delete;
  LoopVolume& operator=(const LoopVolume&) = delete;
  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  std::string operator/(const std::string& rel) const { return mount_ + "/" + rel; }
  // Free bytes, after the file system has written out what it holds.
  int64_t Free() const {
    int fd = ::open(mount_.c_str(), O_RDONLY | O_DIRECTORY);
    ::syncfs(fd);
    ::close(fd);
    struct statvfs sv;
    ::statvfs(mount_.c_str(), &sv);
    return static_cast<int64_t>(sv.f_bfree) * static_cast<int64_t>(sv.f_frsize);
  }

 private:
  std::string base_, mount_, why_;
  bool ok_ = false;
};

std::string RandomBytes(size_t n) {
  std::mt19937_64 gen(42);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

void Write(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

TEST(Clone, SharesTheDataAndKeepsTheFilesSeparate) {
  for (const char* type : {"btrfs", "xfs"}) {
    SCOPED_TRACE(type);
    LoopVolume v(type);
    if (!v.ok()) {
      GTEST_SKIP() << v.why();
    }
    const std::string data = RandomBytes(8 << 20);
    const std::string k = v / "k", a = v / "a", b = v / "b";
    for (const auto& p : {k, a, b}) Write(p, data);
    const int64_t before = v.Free();

    FakeHost h;
    h.Show({k, a, b}, {false, true, true});
    ASSERT_EQ(CloneSupport(k), 0);
    CloneSelected(h);
    ASSERT_TRUE(h.shown.empty()) << h.Texts()[0];
    ASSERT_EQ(h.steps.size(), 2u);
    for (const Step& s : h.steps) {
      EXPECT_EQ(s.op, Step::Clone);
      EXPECT_EQ(s.bytes, static_cast<int64_t>(data.size()));
      EXPECT_FALSE(s.alreadyShared);
    }
    // The two copies' blocks are free again (allowing for the file system's own bookkeeping).
    EXPECT_GE(v.Free() - before, static_cast<int64_t>(data.size()) * 3 / 2);
    EXPECT_TRUE(tspot::platform::SharesExtents(k, a));

    // Again: nothing left to share.
    FakeHost again;
    again.Show({k, a, b}, {false, true, true});
    CloneSelected(again);
    ASSERT_EQ(again.steps.size(), 2u);
    EXPECT_TRUE(again.steps[0].alreadyShared && again.steps[1].alreadyShared);

    // Still separate files: a write to one leaves the others as they were.
    Write(a, "changed");
    EXPECT_EQ(ReadFile(k), data);
    EXPECT_EQ(ReadFile(b), data);
  }
}

// Undo of a clone batch: each file gets blocks of its own again (a kernel copy would share
// them once more), in place: its inode, and so its other hard-linked names, its contents and
// its times stay, an edit made since the clone included.
TEST(Clone, UndoGivesEachFileBlocksOfItsOwn) {
  for (const char* type : {"btrfs", "xfs"}) {
    SCOPED_TRACE(type);
    LoopVolume v(type);
    if (!v.ok()) {
      GTEST_SKIP() << v.why();
    }
    const std::string data = RandomBytes(1 << 20);
    const std::string k = v / "k", a = v / "a";
    for (const auto& p : {k, a}) Write(p, data);
    TempDir state;
    FakeHost h;
    auto journal = std::make_shared<Journal>(state / "journal.jsonl", "test");
    h.SetJournal(journal);
    h.Show({k, a}, {false, true});
    CloneSelected(h);
    ASSERT_EQ(h.steps.size(), 1u);
    ASSERT_TRUE(tspot::platform::SharesExtents(k, a));
    // Since the clone: a second name for the file, and an edit of its last byte.
    const std::string a2 = v / "a2";
    ASSERT_EQ(::link(a.c_str(), a2.c_str()), 0);
    std::string edited = data;
    edited.back() ^= 1;
    {
      const int fd = ::open(a.c_str(), O_WRONLY);
      ASSERT_EQ(::pwrite(fd, edited.data() + edited.size() - 1, 1, edited.size() - 1), 1);
      ::close(fd);
    }
    struct stat before;
    ASSERT_EQ(::stat(a.c_str(), &before), 0);

    auto plan = LastRun(Journal::Read(journal->Path()));
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->Count(UndoStep::Separate), 1);
    const UndoResult r = RunUndo(*plan, journal.get(), h.FileOps(), [](const UndoOutcome&) {});
    EXPECT_EQ(r.done, 1);
    EXPECT_FALSE(tspot::platform::SharesExtents(k, a));
    EXPECT_EQ(ReadFile(a), edited);
    EXPECT_EQ(ReadFile(k), data);
    struct stat after;
    ASSERT_EQ(::stat(a.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(tspot::platform::MTimeNs(after), tspot::platform::MTimeNs(before));
  }
}

TEST(Clone, TheKernelRefusesBytesThatDifferAndTouchesNothing) {
  LoopVolume v("btrfs");
  if (!v.ok()) GTEST_SKIP() << v.why();
  std::string data = RandomBytes(1 << 20);
  Write(v / "k", data);
  data[700000] ^= 1;
  Write(v / "late", data);
  EXPECT_EQ(tspot::platform::ShareExtents(v / "k", v / "late"), tspot::platform::kRangeDiffers);
  EXPECT_EQ(ReadFile(v / "late"), data);
  EXPECT_FALSE(tspot::platform::SharesExtents(v / "k", v / "late"));

  // Through the action, a file changed since the search is refused before the kernel is asked.
  Write(v / "a", ReadFile(v / "k"));
  FakeHost h;
  h.Show({v / "k", v / "a"}, {false, true});
  Write(v / "a", data);
  CloneSelected(h);
  ASSERT_EQ(h.shown.size(), 1u);
  EXPECT_NE(h.shown[0].text.find("has changed since the search"), std::string::npos);
  EXPECT_EQ(ReadFile(v / "a"), data);
}

TEST(Clone, AVolumeWithoutSharingSaysWhyAndStops) {
  TempDir t;  // tmpfs, or a disk folder on a volume that cannot share
  const std::string k = t.write("k", "same"), a = t.write("a", "same");
  if (CloneSupport(k) == 0) GTEST_SKIP() << "this temporary folder's volume can share data";
  FakeHost h;
  h.groups.push_back({h.Add(k), h.Add(a)});
  BatchResult r = RunBatch(h, BatchMode::Clone);
  ASSERT_EQ(h.shown.size(), 1u);
  EXPECT_EQ(h.shown[0].text.rfind("Couldn't share data on the volume of\n" + k + "\n\n", 0), 0u)
      << h.shown[0].text;
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(ReadFile(a), "same");
}

}  // namespace

namespace {

using tspot::test::Immutable;

// The bytes reported freed are those the file stopped holding apart from the kept file: the
// holes of a sparse file and blocks shared already count for nothing, and a file with nothing
// to free (its few bytes stored inline in metadata) is left alone, run after run.
TEST(Clone, CountsOnlyTheBytesReallyFreed) {
  LoopVolume v("btrfs");
  if (!v.ok()) GTEST_SKIP() << v.why();
  const int64_t mib = 1 << 20;
  for (const char* name : {"tk", "ta"}) Write(v / name, "a few bytes");
  const std::string head = RandomBytes(static_cast<size_t>(mib));
  for (const char* name : {"sk", "sa"}) {
    Write(v / name, head);
    ASSERT_EQ(::truncate((v / name).c_str(), 8 * mib), 0);  // a hole after the first MiB
  }
  const std::string two = RandomBytes(static_cast<size_t>(2 * mib));
  Write(v / "pk", two);
  {  // pa shares its first MiB with pk already; its second MiB is a copy of its own
    Write(v / "pa", "");
    int src = ::open((v / "pk").c_str(), O_RDONLY);
    int dst = ::open((v / "pa").c_str(), O_WRONLY);
    ASSERT_EQ(::ioctl(dst, FICLONE, src), 0);
    ASSERT_EQ(::pwrite(dst, two.data() + mib, static_cast<size_t>(mib), mib), mib);
    ::close(src);
    ::close(dst);
  }
  for (int run = 0; run < 2; ++run) {
    FakeHost h;
    for (const char* pair : {"t", "s", "p"}) {
      h.Show({v / (std::string(pair) + "k"), v / (std::string(pair) + "a")}, {false, true});
      CloneSelected(h);
    }
    ASSERT_TRUE(h.shown.empty()) << h.Texts()[0];
    ASSERT_EQ(h.steps.size(), 3u);
    EXPECT_TRUE(h.steps[0].nothingToGain);
    EXPECT_FALSE(h.steps[0].alreadyShared);
    EXPECT_EQ(h.steps[0].bytes, 0);
    for (size_t i : {1u, 2u}) {
      EXPECT_EQ(h.steps[i].alreadyShared, run == 1) << i;
      EXPECT_EQ(h.steps[i].bytes, run == 0 ? mib : 0) << i;
    }
  }
  EXPECT_EQ(ReadFile(v / "pa"), two);
  EXPECT_EQ(ReadFile(v / "sa"), head + std::string(static_cast<size_t>(7 * mib), '\0'));
}

// A file the kernel will not share (Btrfs without copy-on-write, immutable) is one refused
// item with its message; the files after it are still shared.
TEST(Clone, AFileTheKernelWillNotShareIsOneRefusedItem) {
  LoopVolume v("btrfs");
  if (!v.ok()) GTEST_SKIP() << v.why();
  const std::string data = RandomBytes(1 << 20);
  for (const char* name : {"k", "a", "d"}) Write(v / name, data);
  {  // copy-on-write can only be switched off while the file is empty
    Write(v / "nocow", "");
    int fd = ::open((v / "nocow").c_str(), O_RDONLY);
    int flags = 0;
    ASSERT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
    flags |= FS_NOCOW_FL;
    ASSERT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
    ::close(fd);
    int w = ::open((v / "nocow").c_str(), O_WRONLY);
    ASSERT_EQ(::write(w, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    ::close(w);
  }
  Write(v / "fixed", data);
  Immutable fixed(v / "fixed");
  ASSERT_TRUE(fixed.ok());
  FakeHost h;
  h.Show({v / "k", v / "a", v / "nocow", v / "fixed", v / "d"}, {false, true, true, true, true});
  CloneSelected(h);
  EXPECT_FALSE(h.StopRequested);
  ASSERT_EQ(h.shown.size(), 2u) << h.Texts()[0];
  EXPECT_EQ(h.shown[0].text.rfind("Couldn't share the data of\n" + v / "nocow" + "\n", 0), 0u)
      << h.shown[0].text;
  EXPECT_EQ(h.shown[1].text.rfind("Couldn't share the data of\n" + v / "fixed" + "\n", 0), 0u)
      << h.shown[1].text;
  ASSERT_EQ(h.steps.size(), 2u);
  EXPECT_EQ(h.steps[0].path, v / "a");
  EXPECT_EQ(h.steps[1].path, v / "d");
  EXPECT_TRUE(tspot::platform::SharesExtents(v / "k", v / "d"));
  EXPECT_EQ(ReadFile(v / "nocow"), data);
  EXPECT_EQ(ReadFile(v / "fixed"), data);
}

}  // namespace
