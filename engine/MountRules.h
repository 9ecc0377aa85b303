#pragma once
// Which folders the walk of one search may enter, as far as mounts decide it: a pseudo file
// system (proc, sysfs, devtmpfs, ...) only when the user named a folder of it as a root; the
// view of an overlay mount not at all when the search also covers one of its layer folders,
// because the view shows the layers' files under other identities, and a file seen both ways
// would look like two equal files.

#include <sys/stat.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tspot::engine {

class MountRules {
 public:
  enum class Verdict { kEnter, kPseudo, kOverlayView };

  // No mount table: pseudo file systems are still known by statfs; no overlay is hidden.
  MountRules() = default;
  // Reads the mount table once. `roots` are the absolute folders of the search; `subdirs`
  // whether their subfolders are searched. A layer folder counts as covered when it is, or
  // holds, a root, or lies below a root with no hidden folder between (hidden folders are
  // entered only with `hiddenToo`, the search's IncludeHidden).
  MountRules(const std::vector<std::string>& roots, bool subdirs, bool hiddenToo = false);

  // For an opened folder `dirFd` with stat `st`, reached from a folder on `parentDev` (roots:
  // isRoot, parentDev unused).
  Verdict Check(int dirFd, const struct stat& st, dev_t parentDev, bool isRoot);

  // Where the hidden overlay of device `dev` is mounted, for a message.
  std::string MountPointOf(dev_t dev) const;

 private:
  bool IsPseudo(int dirFd, dev_t dev);

  std::unordered_map<dev_t, std::string> typeOf_;       // from the mount table
  std::unordered_map<dev_t, std::string> hiddenViews_;  // overlay device -> its mount point
  std::unordered_map<dev_t, bool> pseudo_;              // cache of IsPseudo
};

}  // namespace tspot::engine
