// The preview pane (drawn into PanelView) and the file information panel (Info). The window
// calls these at the moments its lists and check boxes dictate:
//   CreatePreview / DestroyPreview   "Preview files" checked or unchecked, and at the end
//   PreviewSetName                   DrawItem with the current file; an empty name whenever a
//                                    file is about to be touched or the lists are reset
//   PreviewSetRect                   the window was resized
//   FillInfo                         the first selected equal-files row changed; Info has
//                                    just been cleared
// Until the preview exists there is none: DrawItem then always clears the information panel.
#include "ui/MainForm.h"

namespace tspot::ui {

bool TMainForm::HasPreview() const {
  return false;
}
void TMainForm::CreatePreview() {}
void TMainForm::DestroyPreview() {}
void TMainForm::PreviewSetName(const std::string&, bool) {}
void TMainForm::PreviewSetRect(const QRect&) {}
void TMainForm::FillInfo(int) {}

}  // namespace tspot::ui
