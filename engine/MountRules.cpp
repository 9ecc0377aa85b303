/*
 * Decides for each opened folder whether the walk may enter it, from the device it lies on. The
 * constructor reads the mount table once and notes each device's type and the overlays whose
 * layers the search covers. Check consults those notes and, where a device changes, asks IsPseudo,
 * which remembers its answer per device.
 */
#include "engine/MountRules.h"

#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include "platform/FileSystem.h"
#include "platform/MountInfo.h"
#include "platform/MountList.h"
#include "platform/PseudoFileSystem.h"

namespace tspot::engine {

namespace {

// `path` is `folder` or lies below it (both real absolute paths, without a trailing "/"
// except "/" itself).
bool IsUnder(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  if (path.compare(0, folder.size(), folder) != 0) return false;
  // The character after the prefix must be a slash: "/a/bc" begins with "/a/b" but is not under
  // it.
  return path.size() == folder.size() || path[folder.size()] == '/';
}

// True when a component of `rel` (a path relative to a root, no leading "/") is hidden.
bool HasHiddenComponent(std::string_view rel) {
  size_t start = 0;
  while (start < rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string_view::npos) end = rel.size();
    if (platform::IsHiddenName(rel.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

MountRules::MountRules(const std::vector<std::string>& roots, bool subdirs, bool hiddenToo) {
  std::vector<std::string> realRoots;
  for (const std::string& r : roots)
    if (std::string real = platform::RealPath(r); !real.empty()) realRoots.push_back(real);
  for (const platform::MountEntry& m : platform::ReadMountInfo()) {
    const dev_t dev = ::makedev(m.major, m.minor);
    typeOf_.emplace(dev, m.fstype);
    if (m.fstype != "overlay") continue;
    for (const std::string& layer : platform::OverlayLayers(m.superOptionsListed)) {
      const std::string real = platform::RealPath(layer);
      if (real.empty()) continue;
      bool covered = false;
      for (const std::string& root : realRoots) {
        // A root inside the layer counts whatever `subdirs` says: with layer "/srv/up" and root
        // "/srv/up/docs", the view would show the root's files again.
        if (IsUnder(root, real)) covered = true;
        if (subdirs && IsUnder(real, root) &&
            (hiddenToo ||
             !HasHiddenComponent(std::string_view(real).substr(root == "/" ? 1 : root.size()))))
          covered = true;
      }
      if (covered) hiddenViews_.emplace(dev, m.point);
    }
  }
}

bool MountRules::IsPseudo(int dirFd, dev_t dev) {
  // The entry is made as false first, so one lookup serves both the cache test and the later
  // result. This writes to the map, so threads sharing the rules must hold a lock around Check.
  auto [it, isNew] = pseudo_.try_emplace(dev, false);
  if (!isNew) return it->second;
  struct statfs fs;
  // Either test is enough; when fstatfs fails, the type name from the mount table can still
  // decide.
  if (::fstatfs(dirFd, &fs) == 0 && platform::IsPseudoFileSystemType(fs.f_type)) it->second = true;
  if (auto t = typeOf_.find(dev); t != typeOf_.end() && platform::IsPseudoFileSystemName(t->second))
    it->second = true;
  return it->second;
}

MountRules::Verdict MountRules::Check(int dirFd, const struct stat& st, dev_t parentDev,
                                      bool isRoot) {
  // Tested before the root exception below, so a root inside a hidden view is refused too.
  if (hiddenViews_.count(st.st_dev)) return Verdict::kOverlayView;
  // A pseudo file system is met where it is mounted, on another device than its parent.
  if (!isRoot && st.st_dev != parentDev && IsPseudo(dirFd, st.st_dev)) return Verdict::kPseudo;
  return Verdict::kEnter;
}

std::string MountRules::MountPointOf(dev_t dev) const {
  auto it = hiddenViews_.find(dev);
  return it == hiddenViews_.end() ? std::string() : it->second;
}

}  // namespace tspot::engine
