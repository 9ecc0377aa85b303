#include "platform/HardLinkNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <unordered_set>
#include <vector>

#include "platform/MountInfo.h"
#include "platform/Mounts.h"

namespace tspot::platform {

namespace {

constexpr unsigned long kOverlayMagic = 0x794c7630;
constexpr unsigned long kFuseMagic = 0x65735546;
constexpr unsigned long kBtrfsMagic = 0x9123683E;

// Every mount point of the process's mount table other than `root` itself: the directories
// the walk must not enter. Bind mounts of the same file system are among them, which is what
// keeps a bind mount of a folder inside itself from turning the walk into a loop.
std::unordered_set<std::string> OtherMountPoints(const std::string& root) {
  std::unordered_set<std::string> out;
  for (MountEntry& m : ReadMountInfo())
    if (m.point != root) out.insert(std::move(m.point));
  return out;
}

class Walker {
 public:
  Walker(const HardLinkWalk& walk, std::string root) : walk_(walk), root_(std::move(root)) {
    if (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  }

  bool Run() {
    DirReader top(root_);
    if (!top.ok()) return false;
    struct stat st;
    if (::fstat(top.fd(), &st) != 0) return false;
    rootDev_ = st.st_dev;
    struct statfs fs;
    if (::fstatfs(top.fd(), &fs) == 0) {
      const auto type = static_cast<unsigned long>(fs.f_type);
      trustIno_ = type != kOverlayMagic && type != kFuseMagic;
      btrfs_ = type == kBtrfsMagic;
    }
    mounts_ = OtherMountPoints(root_);
    Visit(top, root_ == "/" ? std::string() : root_);
    return !stopped_;
  }

 private:
  // Lists one directory (its path is `path`, "" for "/"), then visits its subdirectories.
  void Visit(DirReader& dir, const std::string& path) {
    std::vector<std::string> subdirs;
    dir.forEach([&](const DirEntry& e) {
      if (walk_.stopRequested && walk_.stopRequested()) {
        stopped_ = true;
        return false;
      }
      switch (e.type) {
        case DT_DIR:
          subdirs.emplace_back(e.name);
          return true;
        case DT_REG:
          if (trustIno_ && e.ino != walk_.id.ino) return true;
          return Confirm(dir.fd(), e.name, path);
        case DT_UNKNOWN:
          if (trustIno_ && e.ino != walk_.id.ino) {
            // Possibly a directory: opening it with O_DIRECTORY tells, without a stat.
            subdirs.emplace_back(e.name);
            return true;
          }
          {
            struct stat st;
            const std::string name(e.name);
            if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
            if (S_ISDIR(st.st_mode)) {
              subdirs.push_back(name);
              return true;
            }
          }
          return Confirm(dir.fd(), e.name, path);
        default:
          return true;  // symbolic links, devices, FIFOs, sockets: never a name of the file
      }
    });
    if (stopped_ || done_) return;
    for (const auto& name : subdirs) {
      std::string child = path + "/" + name;
      if (mounts_.count(child)) continue;
      DirReader sub(dir.fd(), name.c_str(), true);
      if (!sub.ok()) continue;  // gone, no access, not a directory, or out of descriptors
      struct stat st;
      if (::fstat(sub.fd(), &st) != 0) continue;
      if (st.st_dev != rootDev_ && !btrfs_) continue;
      Visit(sub, child);
      if (stopped_ || done_) return;
    }
  }

  // An entry that may be the file: compare its identity; report it when it is.
  bool Confirm(int dirFd, std::string_view entry, const std::string& path) {
    struct stat st;
    const std::string name(entry);
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
    if (!S_ISREG(st.st_mode) || IdOf(st) != walk_.id) return true;
    if (!walk_.found(path + "/" + name)) {
      done_ = true;
      return false;
    }
    return true;
  }

  const HardLinkWalk& walk_;
  std::string root_;
  dev_t rootDev_ = 0;
  bool trustIno_ = true;
  bool btrfs_ = false;
  bool stopped_ = false;
  bool done_ = false;
  std::unordered_set<std::string> mounts_;
};

}  // namespace

bool FindHardLinkNames(const std::string& mountPoint, const HardLinkWalk& walk) {
  if (mountPoint.empty() || mountPoint[0] != '/' || !walk.found) return false;
  Walker w(walk, mountPoint);
  return w.Run();
}

}  // namespace tspot::platform
