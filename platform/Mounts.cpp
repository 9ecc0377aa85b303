/*
 * Finds the mount above a path by comparing its resolved name with the mount table, and judges
 * link support from the statfs type number.
 */
#include "platform/Mounts.h"

#include <sys/vfs.h>

#include "platform/FileSystem.h"
#include "platform/MountInfo.h"

namespace tspot::platform {

namespace {
bool IsUnder(const std::string& path, const std::string& mount) {
  if (mount == "/") return true;
  if (path.compare(0, mount.size(), mount) != 0) return false;
  // The "/" check stops "/mnt/a" from claiming "/mnt/ab".
  return path.size() == mount.size() || path[mount.size()] == '/';
}
}  // namespace

std::string MountPointOf(const std::string& path) {
  std::string real = RealPath(path);
  if (real.empty()) real = AbsoluteLexical(path);
  std::string best = "/";
  // With >=, the later of two equally long mount points wins, matching the table's stacking order.
  for (const MountEntry& m : ReadMountInfo())
    if (IsUnder(real, m.point) && m.point.size() >= best.size()) best = m.point;
  return best;
}

long FileSystemType(const std::string& path) {
  struct statfs fs;
  if (::statfs(path.c_str(), &fs) != 0) return 0;
  return static_cast<long>(fs.f_type);
}

bool SupportsLinks(long fsType) {
  switch (static_cast<unsigned long>(fsType)) {
    case 0x4d44:      // MSDOS_SUPER_MAGIC (FAT12/16/32, vfat)
    case 0x2011BAB0:  // exFAT
    case 0x9660:      // ISO 9660
    case 0x15013346:  // UDF
      return false;
    // A type of 0, from a failed statfs, lands here too.
    default:
      return true;
  }
}

}  // namespace tspot::platform
