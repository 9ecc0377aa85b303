#pragma once
// Sharing the data of the selected duplicates with the kept file, on volumes with
// copy-on-write extents: every file keeps its name, owner, times and independence; only the
// blocks on disk become shared, which frees the space of the copies.

#include "actions/ActionHost.h"

namespace tspot::actions {

// 0 when the volume of `path` (a regular file) can share data between files, else the errno
// value of its refusal. The window enables "Clone" by it.
int CloneSupport(const std::string& path);

// Shares each selected real file's data with the kept file through the kernel, which compares
// the bytes itself under a lock and shares nothing where they differ. Links and shortcuts hold
// no data of their own and are passed over; files that already share every extent with the
// kept file are reported as such (Step::alreadyShared) and left alone, and so are files with
// nothing to free (data inline in metadata, no data blocks: Step::nothingToGain). A file the
// kernel will not share (no copy-on-write, immutable) is refused with a message and the
// action goes on. The bytes reported freed are those the file held apart from the kept file
// before and no longer does (the extent maps before and after). Nothing is renamed, so no
// backup is made.
void CloneSelected(ActionHost& host);

}  // namespace tspot::actions
