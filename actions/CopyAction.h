#pragma once
// Replacing the selected shortcuts, symbolic links and hard-linked names by an independent
// copy of the file each stands for.

#include "actions/ActionHost.h"

namespace tspot::actions {

// Each selected row that is not a plain file and whose target exists becomes a copy of its
// target: under the same name for a symbolic link or hard-linked name, under the name without
// ".lnk" for a shortcut. The copy is complete on disk before the link gives way; when any step
// fails, the link is as it was.
void CopyOriginalSelected(ActionHost& host);

}  // namespace tspot::actions
