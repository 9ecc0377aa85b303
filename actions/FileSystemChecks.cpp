/*
 * Checks whether the file systems of an action's paths allow links, and whether two paths are one
 * directory entry. A name is judged by the folder holding it, so a symbolic link cannot lead a
 * check to another volume. Nothing is kept between calls, so an answer holds only for that moment.
 */
#include "actions/FileSystemChecks.h"

#include <sys/statvfs.h>

#include "actions/ErrorBox.h"
#include "platform/FileSystem.h"
#include "platform/Mounts.h"

namespace tspot::actions {

namespace {
// The folder that holds the name `path` ("/" for a name in the root).
std::string FolderOf(const std::string& path) {
  std::string dir(platform::DirPart(path));
  // A bare name has no folder part; "." spares the later stat calls an empty path, which would
  // fail.
  return dir.empty() ? std::string(".") : dir;
}
}  // namespace

bool CanHoldLinks(const Ops& ops, const std::string& path) {
  return platform::SupportsLinks(ops.fsType(FolderOf(path)));
}

std::string LinkRefusal(const Ops& ops, const std::string& path, bool hard) {
  const std::string folder = FolderOf(path);
  // A read-only volume takes nothing: said before the item is set aside, so that the batch
  // goes on (a failed rename would stop it).
  if (struct statvfs vfs; ::statvfs(folder.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0)
    return MountPointHolding(path) + " is mounted read-only";
  if (!platform::SupportsLinks(ops.fsType(folder)))
    return MountPointHolding(path) + " is on a file system that cannot hold links";
  // ops.links may be unset; the type check above then decides alone.
  if (!ops.links) return {};
  const platform::LinkSupport can = ops.links(folder);
  if (!can.hard && !can.symbolic)
    return MountPointHolding(path) + " is on a file system that cannot hold links";
  if (hard && !can.hard)
    return MountPointHolding(path) + " is on a file system that cannot hold hard links";
  if (!hard && !can.symbolic)
    return MountPointHolding(path) + " is on a file system that cannot hold symbolic links";
  return {};
}

std::string MountPointHolding(const std::string& path) {
  return platform::MountPointOf(FolderOf(path));
}

bool SameFileSystem(const std::string& path, const std::string& other) {
  auto a = platform::Stat(FolderOf(path));
  auto b = platform::Stat(other);
  if (!a || !b) return true;
  return a->st_dev == b->st_dev;
}

bool SameEntry(const std::string& a, const std::string& b) {
  // Names are compared first: /a/x and /a/y stay two entries even when hard-linked, while /a/x and
  // /b/x are one if both folders have the same identity.
  if (platform::BaseName(a) != platform::BaseName(b)) return false;
  auto da = platform::Stat(FolderOf(a));
  auto db = platform::Stat(FolderOf(b));
  // A folder that cannot be looked at gives false, whereas SameFileSystem answers true then.
  return da && db && platform::IdOf(*da) == platform::IdOf(*db);
}

bool RefuseSameEntry(ActionHost& host, const std::string& item, const std::string& kept) {
  if (!SameEntry(item, kept)) return false;
  ShowError(host, item + "\nand\n" + kept + "\nare the same file");
  return true;
}

}  // namespace tspot::actions
