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

// Walks the file system mounted at `mountPoint` (as MountPointOf gives it) for the names of
// `walk.id`, with the walk kinview uses (LinkWalk): depth first, never following a symbolic
// link, never entering another mount; each directory entry's d_ino is compared before anything
// else, and only a match (or, on overlay and FUSE, whose d_ino may differ from st_ino, every
// regular entry) is confirmed with a stat. Folders that cannot be opened or read are passed
// over. Returns true when the walk ran to its end or `found` ended it, false when it was
// stopped or could not start.
bool FindHardLinkNames(const std::string& mountPoint, const HardLinkWalk& walk);

}  // namespace tspot::platform
