#pragma once
// Deleting the selected files, and opening their folders.

#include "actions/ActionHost.h"

namespace tspot::actions {

// Deletes the selected files (to the trash when "Recycle bin" is checked) and removes their
// rows. Asks "Ready to delete ALL FILES?" first when the deletion would leave no real file of
// the group standing: every row selected, or only shortcuts and links left unselected.
void DeleteSelected(ActionHost& host);

// Opens the folder of each selected file, once per file; then the next group when "Auto
// advance" is checked.
void OpenContainingFolder(ActionHost& host);

}  // namespace tspot::actions
