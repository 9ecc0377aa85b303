#pragma once
// Where mounts begin, as the kernel tells it for one name (statx), without reading the mount
// table: a name that is the root of a mount (a folder, or a file bind-mounted onto another
// name), and whether two names lie in one mount (a hard link cannot cross mounts, even two
// bind mounts of one file system).

#include <cstdint>
#include <optional>
#include <string>

namespace tspot::platform {

// True when `path` itself (not followed when it is a symbolic link) is the root of a mount.
// False when it is not, or when the kernel cannot tell or the name cannot be looked at.
bool IsMountRoot(const std::string& path);

// The kernel's id of the mount holding `path` (followed when `follow`); nullopt when the name
// cannot be looked at or the kernel does not give mount ids.
std::optional<uint64_t> MountIdOf(const std::string& path, bool follow);

}  // namespace tspot::platform
