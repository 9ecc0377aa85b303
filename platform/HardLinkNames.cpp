#include "platform/HardLinkNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <limits>

#include "platform/LinkWalk.h"

namespace tspot::platform {

namespace {

constexpr unsigned long kOverlayMagic = 0x794c7630;
constexpr unsigned long kFuseMagic = 0x65735546;

}  // namespace

bool FindHardLinkNames(const std::string& mountPoint, const HardLinkWalk& walk) {
  if (mountPoint.empty() || mountPoint[0] != '/' || !walk.found) return false;
  std::string root = mountPoint;
  if (root.size() > 1 && root.back() == '/') root.pop_back();
  // The mount seen at the mount point now: the walk stays within it.
  struct statx sx {};
  if (::statx(AT_FDCWD, root.c_str(), AT_STATX_DONT_SYNC, STATX_MNT_ID, &sx) != 0) return false;
  const uint64_t mountId = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
  // Overlay and FUSE may list an inode number in a directory entry other than the file's.
  bool trustIno = true;
  struct statfs fs {};
  if (::statfs(root.c_str(), &fs) == 0) {
    const auto type = static_cast<unsigned long>(fs.f_type);
    trustIno = type != kOverlayMagic && type != kFuseMagic;
  }

  LinkWalk walker(root, mountId, trustIno);
  // The caller decides when it has enough names; the walk itself never stops for a count.
  SoughtFile file{walk.id.dev, walk.id.ino, std::numeric_limits<nlink_t>::max(), {}};
  walker.seek(&file);
  const std::string prefix = root == "/" ? std::string("/") : root + "/";
  walker.onFound = [&](const SoughtFile&, const std::string& name) {
    return walk.found(prefix + name);
  };
  if (walk.stopRequested) walker.stopRequested = walk.stopRequested;
  return walker.run();
}

}  // namespace tspot::platform
