#pragma once
// Reading a settings file whole, and replacing it so that an interrupted or failed save never
// leaves a truncated file behind.

#include <optional>
#include <string>
#include <string_view>

namespace tspot::settings {

// The first `maxBytes` bytes of a regular file; nullopt when it cannot be opened or read, or is
// no regular file (a FIFO or device is never read, so loading cannot block or run forever).
std::optional<std::string> ReadSettingsFile(const std::string& path, size_t maxBytes);

// Follows a chain of symbolic links to the name that finally holds (or would hold) the data; a
// dangling link yields its missing target. Empty when the chain loops or is too long.
std::string FollowLinks(const std::string& path);

// Replaces the file at `path` with `bytes`: writes a temporary file beside the link target,
// flushes it to disk, then renames it over the target, so the old contents stay whole until the
// new ones are complete. A symbolic link stays a link and its target gets the new contents; the
// target's permission bits (and, where allowed, its owner) are kept; a new file is private
// (0600). On failure the temporary file is removed, the old file is left as it was, and false
// comes back with errno describing the failure.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace tspot::settings
