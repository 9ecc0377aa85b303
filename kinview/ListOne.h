#pragma once
// The listing of one file: finding out whether it has other names, and printing its block.

#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kinview/MountTable.h"

namespace tspot::kinview {

// A file that has more than one name, and the mount through which it was reached.
struct LinkedFile {
  dev_t dev = 0;
  ino_t ino = 0;
  nlink_t nlink = 0;
  const Mount* mount = nullptr;  // points into the MountTable given to ProbeLinked
};

// What ProbeLinked learnt of a path: the file when it has several names; else, when the path
// could not be examined, why (empty when it was, and is not to be listed).
struct Probe {
  std::optional<LinkedFile> linked;
  std::string failure;
};

// Opens the path for reading (a symbolic link is followed, as opening a file does) and gives
// the file's identity when it is a regular file with more than one name on a known mount.
// Folders, devices and files with a single name are passed over, with no failure. A path that
// does not exist, cannot be opened or examined, or lies on a mount missing from the table
// gives the reason.
Probe ProbeLinked(const std::string& path, const MountTable& mounts);

// The full path of a name found on a mount: its mount point followed by the name relative to
// it.
std::string FullPathOnMount(std::string_view mount_point, std::string_view relative);

// Prints the block of one file: "=====", the path as given followed by ":", "-----", one full
// path per name, "=====" and an empty line. Prints nothing when no name was found.
void PrintLinkedNames(std::FILE* out, std::string_view path, std::string_view mount_point,
                      const std::vector<std::string>& names);

}  // namespace tspot::kinview
