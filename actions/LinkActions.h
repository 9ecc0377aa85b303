#pragma once
// Replacing the selected duplicates by a hard link, a symbolic link or a shortcut to the kept
// file, each through set aside, create, and discard of the backup (restored when the creation
// fails).

#include "actions/ActionHost.h"

namespace tspot::actions {

// Hard link to the kept file (same file system, a volume that holds links). Passes over rows
// that already are hard-linked names.
void HardLinkSelected(ActionHost& host);
// Symbolic link holding the kept file's absolute path (the link's own volume must hold
// links). Passes over rows that already are symbolic links.
void SymlinkSelected(ActionHost& host);
// Shortcut file (".lnk" appended unless present) pointing to the kept file. Passes over rows
// that already are shortcuts.
void ShortcutSelected(ActionHost& host);

}  // namespace tspot::actions
