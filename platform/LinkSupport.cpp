#include "platform/LinkSupport.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <utility>

#include "platform/MountPoint.h"
#include "platform/Mounts.h"

namespace tspot::platform {

namespace {

constexpr unsigned long kTmpfs = 0x01021994;
constexpr unsigned long kF2fs = 0xF2F52010;
constexpr unsigned long kZfs = 0x2FC12FC1;
constexpr unsigned long kNtfsKernel = 0x5346544e;  // ntfs and ntfs3: hard links and symlinks

// Makes a file of a temporary name in `folder`, tries a hard link and a symbolic link beside
// it, and removes all it made. False when the file itself cannot be made.
bool Probe(const std::string& folder, LinkSupport& out) {
  std::string base = folder;
  if (base.empty() || base.back() != '/') base += '/';
  std::string file = base + ".tspot-probe-XXXXXX";
  const int fd = ::mkstemp(file.data());
  if (fd < 0) return false;
  ::close(fd);
  const std::string hard = file + ".h";
  const std::string sym = file + ".s";
  out.hard = ::link(file.c_str(), hard.c_str()) == 0;
  if (out.hard) ::unlink(hard.c_str());
  out.symbolic = ::symlink("probe", sym.c_str()) == 0;
  if (out.symbolic) ::unlink(sym.c_str());
  ::unlink(file.c_str());
  out.probed = true;
  return true;
}

}  // namespace

LinkSupport LinksOfType(long fsType, bool& needsProbe) {
  needsProbe = false;
  if (!SupportsLinks(fsType)) return LinkSupport{false, false, false};
  switch (static_cast<unsigned long>(fsType)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case kTmpfs:
    case kF2fs:
    case kZfs:
    case kNtfsKernel:
      return LinkSupport{};
    default:
      // FUSE, NFS, SMB and anything not listed: what lies behind the type decides.
      needsProbe = fsType != 0;
      return LinkSupport{};
  }
}

LinkSupport LinksOn(const std::string& folder) {
  struct statfs fs;
  if (::statfs(folder.c_str(), &fs) != 0) return LinkSupport{};
  bool needsProbe = false;
  LinkSupport answer = LinksOfType(static_cast<long>(fs.f_type), needsProbe);
  if (!needsProbe) return answer;
  struct stat st;
  const auto mount = MountIdOf(folder, true);
  if (::stat(folder.c_str(), &st) != 0 || !mount) return answer;
  // One probe per mount: a volume unmounted and another mounted later gets a mount id of its
  // own even where it gets the same device number.
  static std::mutex mutex;
  static std::map<std::pair<dev_t, uint64_t>, LinkSupport> known;
  const std::pair<dev_t, uint64_t> key{st.st_dev, *mount};
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = known.find(key); it != known.end()) return it->second;
  if (!Probe(folder, answer)) return LinkSupport{};
  known.emplace(key, answer);
  return answer;
}

}  // namespace tspot::platform
