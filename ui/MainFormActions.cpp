// The commands that act on files and the window's other dialogs. Each handler is bound to its
// action in MainFormActionTable.cpp and does nothing yet; the implementations go here (or in
// an override). What they can use on the window:
//   Engine()                   the catalogue (FileList: path bytes and FINFO per entry) and
//                              bCancel (set it when an operation fails, to stop a batch)
//   EqualFileRows()            the equal-files rows in display order: catalogue index and
//                              selection; FirstSelectedEqualRow(), SetEqualRowSelected(),
//                              RemoveEqualRow(), RefreshEqualRow() after a FINFO changed
//   Recycle, Auto, PreviewAll  the option check boxes
//   ReleasePreview()           lets the preview drop its file before it is touched
//   NextLogActionExecute(),    what follows an operation: the next group when Auto is
//   DrawItem()                 checked, else a refresh of the current file
//   Directory, MaskEdit        the search boxes (browse)
#include "ui/MainForm.h"

namespace tspot::ui {

void TMainForm::DirectoryActionExecute() {}
void TMainForm::FolderActionExecute() {}
void TMainForm::DeleteActionExecute() {}
void TMainForm::HardlinkActionExecute() {}
void TMainForm::SoftlinkActionExecute() {}
void TMainForm::ShorcutActionExecute() {}
void TMainForm::OriginalExecute() {}
void TMainForm::ExplorerExecute() {}
void TMainForm::DeleteAllExecute(QAction*) {}
void TMainForm::HelpActionExecute() {}
void TMainForm::AboutActionExecute() {}

}  // namespace tspot::ui
