#pragma once
// What the file systems of an action's names allow: links on the volume, one file system for
// a hard link or a clone, and two paths that are one directory entry.

#include <string>

#include "actions/ActionHost.h"
#include "actions/Ops.h"

namespace tspot::actions {

// True when the volume holding the name `path` can hold hard and symbolic links (the volume of
// its folder: a symbolic link is not followed to another volume).
bool CanHoldLinks(const Ops& ops, const std::string& path);
// Why the volume holding the name `path` cannot take a hard link (`hard`) or a symbolic link
// made there ("/media/stick is on a file system that cannot hold hard links", "... is mounted
// read-only"); empty when it can, or when that is not known (the link call then reports).
std::string LinkRefusal(const Ops& ops, const std::string& path, bool hard);
// The mount point that holds the name `path`, as messages name its file system.
std::string MountPointHolding(const std::string& path);
// True when the folder of `path` and the file `other` lie on one file system (same st_dev);
// true also when either cannot be looked at (the later steps report that).
bool SameFileSystem(const std::string& path, const std::string& other);

// True when `a` and `b` are one directory entry reached by two paths (the same folder,
// through a link or a bind mount, and the same name): replacing or deleting one would take the
// other with it. Distinct hard-linked names of one file are not one entry.
bool SameEntry(const std::string& a, const std::string& b);
// Refuses an item that is the kept file's own entry: says so and returns true. StopRequested is
// left alone, as for the other checks: the action goes on with the next item.
bool RefuseSameEntry(ActionHost& host, const std::string& item, const std::string& kept);

}  // namespace tspot::actions
