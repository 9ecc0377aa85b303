#include "platform/Mounts.h"

#include <sys/vfs.h>

#include <fstream>
#include <sstream>

#include "platform/FileSystem.h"

namespace tspot::platform {

namespace {
bool IsUnder(const std::string& path, const std::string& mount) {
  if (mount == "/") return true;
  if (path.compare(0, mount.size(), mount) != 0) return false;
  return path.size() == mount.size() || path[mount.size()] == '/';
}
}  // namespace

std::string UnescapeMountField(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      int v = 0;
      bool ok = true;
      for (size_t k = 1; k <= 3; ++k) {
        const char c = s[i + k];
        if (c < '0' || c > '7') ok = false;
        v = v * 8 + (c - '0');
      }
      if (ok) {
        out += static_cast<char>(v);
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::string MountPointOf(const std::string& path) {
  std::string real = RealPath(path);
  if (real.empty()) real = AbsoluteLexical(path);
  std::ifstream in("/proc/self/mountinfo");
  std::string line, best = "/";
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string id, parent, devno, root, mnt;
    if (!(ls >> id >> parent >> devno >> root >> mnt)) continue;
    mnt = UnescapeMountField(mnt);
    if (IsUnder(real, mnt) && mnt.size() >= best.size()) best = mnt;
  }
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
    default:
      return true;
  }
}

}  // namespace tspot::platform
