#include "tests/support/TestVolume.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/LoopDevice.h"

namespace tspot::test {

namespace {

constexpr long kFuseMagic = 0x65735546;

// Runs a shell command quietly; true when it succeeded.
bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool KernelHas(const char* type) {
  std::ifstream in("/proc/filesystems");
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.rfind('\t');
    if ((tab == std::string::npos ? line : line.substr(tab + 1)) == type) return true;
  }
  return false;
}

// Waits until `path` is the top of a mount other than its parent's (a FUSE server that forks
// to the background mounts after the command returns), for at most two seconds.
bool WaitMounted(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    struct stat self, parent;
    if (::stat(path.c_str(), &self) == 0 && ::stat((path + "/..").c_str(), &parent) == 0 &&
        self.st_dev != parent.st_dev)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool WriteFiles(const std::string& top, const std::map<std::string, std::string>& files,
                std::string& why) {
  for (const auto& [rel, bytes] : files) {
    const std::string path = top + "/" + rel;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    out.close();
    if (!out) {
      why = "cannot write " + path;
      return false;
    }
  }
  ::sync();
  return true;
}

}  // namespace

const char* VolumeName(VolumeKind kind) {
  switch (kind) {
    case VolumeKind::ExfatFuse:
      return "exfat_fuse";
    case VolumeKind::NtfsFuse:
      return "ntfs_3g";
    case VolumeKind::FatFuseRo:
      return "fusefat_ro";
    case VolumeKind::KernelVfat:
      return "vfat";
    case VolumeKind::KernelExfat:
      return "exfat";
    case VolumeKind::KernelNtfs3:
      return "ntfs3";
    case VolumeKind::Tmpfs:
      return "tmpfs";
  }
  return "?";
}

bool TestVolume::Mount(const std::string& command) {
  if (!Run(command)) {
    why_ = "refused: " + command;
    return false;
  }
  mounted_ = true;
  if (!WaitMounted(mnt_)) {
    why_ = "not mounted after: " + command;
    return false;
  }
  return true;
}

void TestVolume::Unmount() {
  if (!mounted_) return;
  mounted_ = false;
  // A FUSE server ends when its volume is unmounted; the image is let go once it has.
  for (int i = 0; i < 100 && ::umount2(mnt_.c_str(), 0) != 0 && errno == EBUSY; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::umount2(mnt_.c_str(), MNT_DETACH);
  for (int i = 0; i < 100; ++i) {
    struct statfs fs;
    if (::statfs(mnt_.c_str(), &fs) == 0 && fs.f_type != kFuseMagic) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TestVolume::TestVolume(VolumeKind kind, const std::string& work,
                       const std::map<std::string, std::string>& files)
    : work_(work), mnt_(work + "/mnt") {
  ::mkdir(mnt_.c_str(), 0755);
  const std::string image = work_ + "/volume.img";
  auto makeImage = [&](const std::string& mkfs) {
    if (!Run("truncate -s 64M '" + image + "'") || !Run(mkfs + " '" + image + "'")) {
      why_ = "cannot make the image (" + mkfs + ")";
      return false;
    }
    return true;
  };
  // The device is named through a link of the test's own: the desktop's trash counts every
  // mount of a /dev/loop device as system-internal and refuses it, as it would not a stick.
  const std::string device = work_ + "/stick";
  auto attach = [&]() {
    loop_ = std::make_unique<LoopDevice>();
    if (!loop_->ok() || !loop_->Attach(image, true)) {
      why_ = "no loop device: " + loop_->why();
      return false;
    }
    ::unlink(device.c_str());
    if (::symlink(loop_->path().c_str(), device.c_str()) != 0) {
      why_ = std::string("cannot name the device: ") + std::strerror(errno);
      return false;
    }
    return true;
  };
  auto kernel = [&](const char* type, const std::string& mkfs) {
    if (!KernelHas(type)) {
      why_ = std::string("this kernel has no ") + type + " driver";
      return false;
    }
    if (!makeImage(mkfs) || !attach()) return false;
    return Mount("mount -t " + std::string(type) + " '" + device + "' '" + mnt_ + "'");
  };
  bool up = false;
  switch (kind) {
    case VolumeKind::ExfatFuse:
      up = makeImage("mkfs.exfat") && attach() &&
           Mount("mount.exfat-fuse '" + device + "' '" + mnt_ + "'");
      break;
    case VolumeKind::NtfsFuse:
      up = makeImage("mkntfs -F -Q -q") && Mount("ntfs-3g '" + image + "' '" + mnt_ + "'");
      break;
    case VolumeKind::FatFuseRo:
      // fusefat writes only when asked at its own risk ("rw+"): the files are put on the image
      // that way, and the volume is then mounted read-only, as a user would.
      up = makeImage("mkfs.vfat") && Mount("fusefat -o rw+ '" + image + "' '" + mnt_ + "'") &&
           WriteFiles(mnt_, files, why_);
      Unmount();
      up = up && Mount("fusefat -o ro '" + image + "' '" + mnt_ + "'");
      readOnly_ = true;
      ok_ = up;
      return;
    case VolumeKind::KernelVfat:
      up = kernel("vfat", "mkfs.vfat");
      break;
    case VolumeKind::KernelExfat:
      up = kernel("exfat", "mkfs.exfat");
      break;
    case VolumeKind::KernelNtfs3:
      up = kernel("ntfs3", "mkntfs -F -Q -q");
      break;
    case VolumeKind::Tmpfs:
      up = Mount("mount -t tmpfs -o size=16m tmpfs '" + mnt_ + "'");
      break;
  }
  ok_ = up && WriteFiles(mnt_, files, why_);
}

TestVolume::~TestVolume() {
  Unmount();
  if (loop_) loop_->Detach();
  ::rmdir(mnt_.c_str());
  ::unlink((work_ + "/volume.img").c_str());
  ::unlink((work_ + "/stick").c_str());
}

FailingView::FailingView(const std::string& source, const std::string& mountPoint,
                         const std::string& rulesFile, const std::string& rules)
    : mnt_(mountPoint), rulesFile_(rulesFile) {
  SetRules(rules);
#ifdef TSPOT_FAILFS
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    why_ = std::string("no /dev/fuse: ") + std::strerror(errno);
    return;
  }
  server_ = ::fork();
  if (server_ == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execl(TSPOT_FAILFS, TSPOT_FAILFS, source.c_str(), mountPoint.c_str(), rulesFile.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (server_ < 0) {
    why_ = std::string("fork: ") + std::strerror(errno);
    return;
  }
  for (int i = 0; i < 300 && !ok_; ++i) {
    struct statfs fs;
    ok_ = ::statfs(mountPoint.c_str(), &fs) == 0 && fs.f_type == kFuseMagic;
    if (!ok_) {
      int status;
      if (::waitpid(server_, &status, WNOHANG) == server_) {
        server_ = -1;
        why_ = "tspot-failfs could not mount (no FUSE here?)";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (!ok_) why_ = "tspot-failfs did not mount in time";
#else
  (void)source;
  why_ = "tspot-failfs was not built (no libfuse3)";
#endif
}

void FailingView::SetRules(const std::string& rules) {
  // Written under another name and renamed, so that the server never reads half of it; a
  // time of its own each time (the server reloads on a change of size or time).
  const std::string temp = rulesFile_ + ".new";
  std::ofstream(temp) << rules << std::string(static_cast<size_t>(++rulesVersion_ % 7), ' ');
  ::rename(temp.c_str(), rulesFile_.c_str());
}

FailingView::~FailingView() {
  if (server_ < 0) return;
  if (ok_ && ::umount2(mnt_.c_str(), 0) != 0) ::umount2(mnt_.c_str(), MNT_DETACH);
  // The server ends when its volume goes; a server that hangs on is ended.
  int status;
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(server_, &status, WNOHANG) == server_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(server_, SIGKILL);
  ::waitpid(server_, &status, 0);
}

}  // namespace tspot::test
