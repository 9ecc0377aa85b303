#include "platform/FileSystemIdentity.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/btrfs.h>
#include <linux/btrfs_tree.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/UniqueFd.h"

namespace tspot::platform {

namespace {

// FS_IOC_GETFSUUID (Linux 6.5), declared here for older kernel headers: the UUID of the file
// system that holds the descriptor, as the file system itself records it.
struct FsUuid {
  uint8_t len;
  uint8_t uuid[16];
};
constexpr unsigned long kGetFsUuid = _IOR(0x15, 0, FsUuid);

// "01234567-89ab-cdef-0123-456789abcdef", as blkid and /dev/disk/by-uuid write it.
std::string UuidText(const uint8_t (&u)[16]) {
  char text[37];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", u[0], u[1],
                u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14],
                u[15]);
  return text;
}

// The name under /dev/disk/by-uuid of the block device `dev`, or empty. The entries are links
// kept by udev ("../../sda1"); stat follows them to the device node.
std::string UuidOfDevice(dev_t dev) {
  DIR* d = ::opendir("/dev/disk/by-uuid");
  if (!d) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == dev) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

// A descriptor of `path`, or else of its folder, on device `dev`; not ok when neither is.
// Only a file or a folder is opened (opening a device node or a FIFO can act on it), without
// waiting (O_NONBLOCK) and without changing its access time.
UniqueFd OpenOn(const std::string& path, dev_t dev) {
  std::string_view folder = path;
  const size_t slash = folder.rfind('/');
  folder = slash == std::string_view::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  for (const std::string& p : {path, std::string(folder)}) {
    struct stat st;
    if (::stat(p.c_str(), &st) != 0 || st.st_dev != dev ||
        !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
      continue;
    UniqueFd fd(::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.ok() && ::fstat(fd.get(), &st) == 0 && st.st_dev == dev) return fd;
  }
  return UniqueFd();
}

// "btrfs:<UUID>:<subvolume id>", or empty when the kernel does not say.
std::string BtrfsIdentity(int fd) {
  btrfs_ioctl_fs_info_args info;
  std::memset(&info, 0, sizeof info);
  if (::ioctl(fd, BTRFS_IOC_FS_INFO, &info) != 0) return {};
  // The subvolume that holds the descriptor: the one look-up the kernel answers for anyone.
  btrfs_ioctl_ino_lookup_args lookup;
  std::memset(&lookup, 0, sizeof lookup);
  lookup.treeid = 0;
  lookup.objectid = BTRFS_FIRST_FREE_OBJECTID;
  if (::ioctl(fd, BTRFS_IOC_INO_LOOKUP, &lookup) != 0 || lookup.treeid == 0) return {};
  uint8_t uuid[16];
  static_assert(sizeof uuid <= sizeof info.fsid);
  std::memcpy(uuid, info.fsid, sizeof uuid);
  return "btrfs:" + UuidText(uuid) + ":" + std::to_string(lookup.treeid);
}

bool HasStableIdentity(unsigned long type) {
  return type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == BTRFS_SUPER_MAGIC;
}

}  // namespace

std::string FileSystemIdentity(const std::string& path, dev_t dev) {
  bool settled;
  return FileSystemIdentity(path, dev, settled);
}

std::string FileSystemIdentity(const std::string& path, dev_t dev, bool& settled) {
  settled = false;
  // By name first: nothing is opened on a file system whose identity would not be used (a
  // network share may answer slowly, a FUSE server may act on an open).
  struct statfs fs;
  if (::statfs(path.c_str(), &fs) != 0) return {};
  if (!HasStableIdentity(static_cast<unsigned long>(fs.f_type))) {
    // Settled only when `path` is on `dev` (not a file replaced by one of another device).
    struct stat st;
    settled = ::stat(path.c_str(), &st) == 0 && st.st_dev == dev;
    return {};
  }
  const UniqueFd fd = OpenOn(path, dev);
  if (!fd.ok() || ::fstatfs(fd.get(), &fs) != 0) return {};
  settled = true;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC: {
      FsUuid u;
      std::memset(&u, 0, sizeof u);
      if (::ioctl(fd.get(), kGetFsUuid, &u) == 0 && u.len == sizeof u.uuid) {
        bool zero = true;
        for (uint8_t b : u.uuid) zero = zero && b == 0;
        if (!zero) return "uuid:" + UuidText(u.uuid);
      }
      if (std::string uuid = UuidOfDevice(dev); !uuid.empty()) return "uuid:" + uuid;
      // ext2/3/4 make f_fsid of the UUID in their superblock (its four words folded into two):
      // it belongs to the file system. (XFS makes it of the device number: not used.)
      unsigned words[2];
      static_assert(sizeof words == sizeof fs.f_fsid);
      std::memcpy(words, &fs.f_fsid, sizeof words);
      if (fs.f_type == EXT4_SUPER_MAGIC && (words[0] != 0 || words[1] != 0)) {
        char text[40];
        std::snprintf(text, sizeof text, "ext-fsid:%08x%08x", words[0], words[1]);
        return text;
      }
      return {};
    }
    case BTRFS_SUPER_MAGIC:
      return BtrfsIdentity(fd.get());
    default:
      return {};
  }
}

}  // namespace tspot::platform
