// The preview pane (drawn into PanelView) and the file information panel (Info). The window
// calls these at the moments its lists and check boxes dictate:
//   CreatePreview / DestroyPreview   "Preview files" checked or unchecked, and at the end
//   PreviewSetName                   DrawItem with the current file; an empty name whenever a
//                                    file is about to be touched or the lists are reset
//   PreviewSetRect                   the window was resized
//   FillInfo                         the first selected equal-files row changed; Info has
//                                    just been cleared
#include <QFrame>

#include "ui/EqualFilesModel.h"
#include "ui/MainForm.h"

namespace tspot::ui {

bool TMainForm::HasPreview() const {
  return preview_ != nullptr;
}

void TMainForm::CreatePreview() {
  preview_ = std::make_unique<preview::DoPreview>(std::string(), PanelView);
}

void TMainForm::DestroyPreview() {
  preview_.reset();
}

void TMainForm::PreviewSetName(const std::string& name, bool all) {
  if (preview_) preview_->SetName(name, all);
}

void TMainForm::PreviewSetRect(const QRect& rect) {
  if (preview_) preview_->SetRect(rect);
}

void TMainForm::FillInfo(int row) {
  // While a search runs, the other names of a file are not looked up in its catalogue.
  if (const engine::FINFO* f = Record(equal_->IndexOf(row)))
    infoPanel_->Show(*f, search_ ? nullptr : &result_.FileList);
}

}  // namespace tspot::ui
