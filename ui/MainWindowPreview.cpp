// The preview pane (drawn into PreviewArea) and the file information panel (Info). The window
// calls these at the moments its lists and check boxes dictate:
//   CreatePreview / DestroyPreview   "Preview files" checked or unchecked, and at the end
//   PreviewSetName                   DrawItem with the current file; an empty name whenever a
//                                    file is about to be touched or the lists are reset
//   PreviewSetRect                   the window was resized
//   FillInfo                         the first selected equal-files row changed; Info has
//                                    just been cleared
#include <QFrame>

#include "ui/EqualFilesModel.h"
#include "ui/MainWindow.h"

namespace tspot::ui {

bool MainWindow::HasPreview() const {
  return preview_ != nullptr;
}

void MainWindow::CreatePreview() {
  preview_ = std::make_unique<preview::PreviewPane>(std::string(), PreviewArea);
}

void MainWindow::DestroyPreview() {
  preview_.reset();
}

void MainWindow::PreviewSetName(const std::string& name, bool all) {
  if (preview_) preview_->SetName(name, all);
}

void MainWindow::PreviewSetRect(const QRect& rect) {
  if (preview_) preview_->SetRect(rect);
}

void MainWindow::FillInfo(int row) {
  // While a search runs, the other names of a file are not looked up in its catalogue.
  if (const engine::FileRecord* f = Record(equal_->IndexOf(row)))
    infoPanel_->Show(*f, search_ ? nullptr : &result_.FileRecords);
}

}  // namespace tspot::ui
