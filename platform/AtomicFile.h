#pragma once
// Writing a file so that an interrupted or failed write never leaves a truncated file under its
// name: write under a temporary name, flush to disk, then rename. Also reading a small file
// whole.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace tspot::platform {

// The first `maxBytes` bytes of a regular file; nullopt when it cannot be opened or read, or is
// no regular file (a FIFO or device is never read, so loading cannot block or run forever).
std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes);

// How the finished temporary file takes its final name.
enum class RenameMode {
  kReplace,      // over whatever is there
  kNoReplace,    // only where nothing is: EEXIST otherwise
  kReplaceSame,  // over `dst` only while it is still the file `expected` (as lstat sees it):
                 // EEXIST when it is another file now, ENOENT when it is gone
};

// The one "write a temporary file, sync, rename": creates a file from `tempPattern` (a path in
// the folder of `dst` ending in "XXXXXX"), lets `fill` write its bytes and metadata (it returns
// 0 or an errno value), flushes it to disk, closes it, and renames it to `dst` as `mode` says;
// then flushes the folder, so that the rename lasts too (a failure there no longer endangers
// either version). On any failure before the rename the temporary file is removed and `dst`
// is as it was. Returns 0 or the errno value of the failure; on success `made` (when given)
// receives the identity of the new file.
int WriteThenRename(const std::string& dst, std::string tempPattern,
                    const std::function<int(int fd)>& fill, RenameMode mode,
                    const FileId* expected = nullptr, FileId* made = nullptr);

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

}  // namespace tspot::platform
