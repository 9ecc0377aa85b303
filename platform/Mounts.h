#pragma once
// Mount points and file-system types: the "drive" of a path and whether its volume can hold
// hard and symbolic links.

#include <string>
#include <string_view>

namespace tspot::platform {

// The mount point that holds `path` (longest matching mount in /proc/self/mountinfo of the
// path's real location). "/" when nothing better is known.
std::string MountPointOf(const std::string& path);

// statfs() f_type of the volume holding `path`; 0 when statfs fails.
long FileSystemType(const std::string& path);

// False for volumes known to lack hard and symbolic links (FAT family, exFAT, ISO 9660, UDF,
// and the like); true otherwise, and true when the type cannot be read.
bool SupportsLinks(long fsType);

}  // namespace tspot::platform
