#pragma once
// Giving a file blocks of its own again, in place: the undo of a clone.

#include <string>

#include "platform/FileSystem.h"

namespace tspot::platform {

// Rewrites the regular file `path` with its own bytes, read and written back at the same
// offsets, then flushes it: on a copy-on-write volume (Btrfs, XFS) every written block gets
// space of its own, so the file no longer shares data with any other; elsewhere nothing but
// the change time moves. The file keeps its inode (its other hard-linked names stay its names),
// its contents, its access and modification times. Only while `path` (not followed) is the
// file `expect`: EEXIST when it is another file now. Returns 0 or an errno value (ENOSPC when
// the volume has no room for the new blocks: blocks already rewritten hold the same bytes).
int UnshareInPlace(const std::string& path, const FileId& expect);

}  // namespace tspot::platform
