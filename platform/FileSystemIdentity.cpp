#include "platform/FileSystemIdentity.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cinttypes>
#include <cstdio>

#include "platform/PseudoFileSystem.h"

namespace tspot::platform {

namespace {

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

}  // namespace

std::string FileSystemIdentity(const std::string& path, dev_t dev) {
  struct statfs fs;
  if (::statfs(path.c_str(), &fs) != 0 || IsPseudoFileSystemType(static_cast<long>(fs.f_type)))
    return {};
  if (std::string uuid = UuidOfDevice(dev); !uuid.empty()) return "uuid:" + uuid;
  unsigned words[2];
  static_assert(sizeof words == sizeof fs.f_fsid);
  __builtin_memcpy(words, &fs.f_fsid, sizeof words);
  char text[64];
  if (words[0] != 0 || words[1] != 0)
    std::snprintf(text, sizeof text, "fsid:%" PRIx64 ":%08x%08x", static_cast<uint64_t>(fs.f_type),
                  words[0], words[1]);
  else
    std::snprintf(text, sizeof text, "dev:%u:%u", ::major(dev), ::minor(dev));
  return text;
}

}  // namespace tspot::platform
