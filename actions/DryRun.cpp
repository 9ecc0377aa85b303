#include "actions/DryRun.h"

#include <cerrno>
#include <climits>
#include <memory>
#include <set>

#include "platform/Dedupe.h"
#include "platform/FileSystem.h"
#include "platform/MountPoint.h"
#include "platform/Mounts.h"
#include "platform/Trash.h"

namespace tspot::actions {

namespace {

// The disk as the dry run has left it so far.
struct Overlay {
  std::set<std::string> created, removed;
  std::set<std::string> folders;  // folders a move would have made

  bool exists(const std::string& p) const {
    if (created.count(p)) return true;
    return !removed.count(p) && platform::LStat(p).has_value();
  }
  void add(const std::string& p) {
    removed.erase(p);
    created.insert(p);
  }
  void drop(const std::string& p) {
    created.erase(p);
    removed.insert(p);
  }
  // A new name: its folder must exist, and the name must be free.
  int create(const std::string& p) {
    std::string dir(platform::DirPart(p));
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (!dir.empty() && !folders.count(dir) && !platform::Stat(dir)) return ENOENT;
    if (exists(p)) return EEXIST;
    add(p);
    return 0;
  }
};

}  // namespace

Ops DryRunOps() {
  auto o = std::make_shared<Overlay>();
  Ops ops;
  ops.rename = [o](const std::string& from, const std::string& to) {
    if (!o->exists(from)) return ENOENT;
    // A backup name longer than a name may be (the suffix did not fit).
    if (platform::BaseName(to).size() > NAME_MAX || to.size() >= PATH_MAX) return ENAMETOOLONG;
    if (int err = o->create(to)) return err;
    o->drop(from);
    return 0;
  };
  ops.makeParents = [o](const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
      o->folders.insert(path.substr(0, slash));
    return 0;
  };
  ops.hardLink = [o](const std::string& existing, const std::string& newName) {
    if (!o->exists(existing)) return ENOENT;
    // A hard link cannot cross mounts, even two mounts of one file system (bind mounts).
    const std::string dir(platform::DirPart(newName));
    auto a = platform::Stat(existing);
    auto b = platform::Stat(dir);
    if (a && b && a->st_dev != b->st_dev) return EXDEV;
    auto ma = platform::MountIdOf(existing, true);
    auto mb = platform::MountIdOf(dir, true);
    if (ma && mb && *ma != *mb) return EXDEV;
    return o->create(newName);
  };
  ops.symLink = [o](const std::string&, const std::string& linkName) {
    return o->create(linkName);
  };
  ops.shortcut = [o](const std::string&, const std::string& lnkPath) { return o->create(lnkPath); };
  ops.copy = [o](const std::string& src, const std::string& dst,
                 const platform::FileId* replaceOnly, platform::FileId*) {
    if (!platform::FileExists(src)) return ENOENT;
    if (replaceOnly) return o->exists(dst) ? 0 : ENOENT;
    return o->create(dst);
  };
  ops.share = [o](const std::string& kept, const std::string& item, int64_t* shared) {
    if (!o->exists(kept) || !o->exists(item)) return ENOENT;
    if (int err = platform::DedupeSupport(item)) return err;
    auto st = platform::Stat(item);
    if (shared && st) *shared = st->st_size;
    return 0;
  };
  ops.unshare = [o](const std::string& path, const platform::FileId& expect) {
    if (!o->exists(path)) return ENOENT;
    auto st = platform::LStat(path);
    return st && platform::IdOf(*st) == expect ? 0 : EEXIST;
  };
  ops.shareSupport = platform::DedupeSupport;
  ops.remove = [o](const std::string& path) {
    if (!o->exists(path)) return ENOENT;
    o->drop(path);
    return 0;
  };
  ops.trash = [o](const std::string& path, std::string* message, platform::TrashEntry*) {
    if (!o->exists(path)) return ENOENT;
    if (int err = platform::CanTrash(path, message)) return err;
    o->drop(path);
    return 0;
  };
  ops.fsType = platform::FileSystemType;
  // The probe makes and removes a file of its own beside the item, never touching the user's.
  ops.links = platform::LinksOn;
  ops.pretend = true;
  return ops;
}

}  // namespace tspot::actions
