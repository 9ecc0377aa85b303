#include "ui/WindowActionHost.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QTreeView>

#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/MainWindow.h"
#include "ui/PathText.h"
#include "ui/WindowHost.h"

namespace tspot::ui {

engine::SearchResult& WindowActionHost::Result() {
  return form_.result_;
}

int WindowActionHost::RowCount() {
  form_.equal_->Flush();
  return form_.equal_->rowCount();
}

int WindowActionHost::RowEntry(int row) {
  return form_.equal_->IndexOf(row);
}

bool WindowActionHost::RowSelected(int row) {
  return form_.EqualFilesView->selectionModel()->isRowSelected(row, QModelIndex());
}

void WindowActionHost::SetRowSelected(int row, bool selected) {
  form_.SetEqualRowSelected(row, selected);
}

// The caption and the image are read from the record, which the action has already changed:
// the row only needs repainting.
void WindowActionHost::SetRowCaption(int row, const std::string&) {
  form_.equal_->Flush();
  form_.equal_->Refresh(row);
}

void WindowActionHost::SetRowImage(int row, int) {
  form_.equal_->Flush();
  form_.equal_->Refresh(row);
}

void WindowActionHost::RemoveRow(int row) {
  // Rows go only when their file left its name: the result follows once the action ends.
  form_.equal_->Flush();
  if (const int entry = form_.equal_->IndexOf(row); entry >= 0) form_.NoteGone(entry);
  form_.RemoveEqualRow(row);
}

actions::Answer WindowActionHost::MessageBox(const std::string& caption, const std::string& text,
                                             actions::Buttons buttons) {
  // The names a message may hold are those of the files in view (the items and the kept
  // file): found in the text, they are escaped whole, so a line break in a name cannot pass for
  // one of the message's own.
  std::vector<std::string> names;
  for (int row = 0; row < RowCount(); ++row)
    if (const engine::FileRecord* f = form_.Record(RowEntry(row))) {
      names.push_back(f->Path());
      if (f->Kind() != engine::kPlain) names.push_back(f->Target());
    }
  return form_.AskUser(DisplayText(caption), MessageText(text, names), buttons);
}

bool WindowActionHost::Recycle() {
  return form_.UseTrashCheck->isChecked();
}

bool WindowActionHost::AutoAdvance() {
  return form_.AutoAdvanceCheck->isChecked();
}

void WindowActionHost::ReleasePreview() {
  form_.ReleasePreview();
}

void WindowActionHost::NextGroup() {
  form_.GoToNextGroup();
}

void WindowActionHost::Refresh() {
  form_.DrawItem();
}

void WindowActionHost::OpenFolder(const std::string& folder, const std::string& file) {
  form_.ShowFolder(folder, file);
}

int WindowActionHost::GroupCount() {
  form_.groups_->Flush();
  return form_.groups_->Count();
}

void WindowActionHost::ClearGroupSelection() {
  form_.GroupListView->selectionModel()->clearSelection();
}

void WindowActionHost::SelectGroup(int row) {
  // The row on display stays as it is: selecting it again would list the group afresh.
  if (row == form_.SelectedGroupRow()) return;
  form_.SelectGroupRow(row);
}

int WindowActionHost::GroupAnchor(int row) {
  // A row's caption is its first file's catalogue index plus one (0 for no such row).
  return form_.groups_->Caption(row) - 1;
}

void WindowActionHost::SetBatchRunning(bool running) {
  // The same controls as a search switches: search, browsing, the two boxes, Cancel.
  form_.SetSearchRunning(running);
}

}  // namespace tspot::ui
