/*
 * Asks statx about a single path and answers only from what the kernel marks as reported.
 */
#include "platform/MountPoint.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tspot::platform {

namespace {

std::optional<struct statx> StatX(const std::string& path, bool follow, unsigned mask) {
  struct statx sx {};
  const int flags = AT_NO_AUTOMOUNT | (follow ? 0 : AT_SYMLINK_NOFOLLOW);
  if (::statx(AT_FDCWD, path.c_str(), flags, mask, &sx) != 0) return std::nullopt;
  return sx;
}

}  // namespace

bool IsMountRoot(const std::string& path) {
  auto sx = StatX(path, false, STATX_BASIC_STATS);
  // A clear attribute bit alone could also mean that the kernel does not report it; the mask tells
  // the two apart, though both give false here.
  return sx && (sx->stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
         (sx->stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

std::optional<uint64_t> MountIdOf(const std::string& path, bool follow) {
  auto sx = StatX(path, follow, STATX_MNT_ID);
  if (!sx || (sx->stx_mask & STATX_MNT_ID) == 0) return std::nullopt;
  return sx->stx_mnt_id;
}

}  // namespace tspot::platform
