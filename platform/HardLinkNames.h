#pragma once
// Every name of a file with several hard links. Linux keeps no list of a file's names, so they
// are found by walking the file system that holds the file and comparing inode numbers.

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/FileSystem.h"

namespace tspot::platform {

// What the walk reports and when it stops.
struct HardLinkWalk {
  // The file whose names are wanted.
  FileId id;
  // Called with each name found, as an absolute path (the mount point joined with the path
  // below it). Return false to end the walk (for example once st_nlink names are known).
  std::function<bool(const std::string& name)> found;
  // Polled between directory entries; true ends the walk at once.
  std::function<bool()> stopRequested;
};

// Walks the file system mounted at `mountPoint` (as MountPointOf gives it) depth first for the
// names of `walk.id`. Never follows a symbolic link, never enters another mount (a directory
// listed as a mount point, or one on another device except on btrfs, whose subvolumes have
// device numbers of their own). Each directory entry's d_ino is compared before anything else;
// only a matching entry (or, on file systems whose d_ino may differ from st_ino such as overlay
// and FUSE, every regular entry) is confirmed with fstatat. Folders that cannot be opened or
// read, or that lie deeper than the descriptors allow, are passed over. Returns true when the
// walk ran to its end or `found` ended it, false when it was stopped or could not start.
bool FindHardLinkNames(const std::string& mountPoint, const HardLinkWalk& walk);

}  // namespace tspot::platform
