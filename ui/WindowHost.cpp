#include "ui/WindowHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTreeView>
#include <algorithm>

#include "ui/DirectoryText.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/MainForm.h"
#include "ui/PathText.h"

namespace tspot::ui {

namespace {

std::vector<std::string> Items(const QComboBox* box) {
  std::vector<std::string> items;
  items.reserve(static_cast<size_t>(box->count()));
  for (int i = 0; i < box->count(); ++i) items.push_back(BytesFromText(box->itemText(i)));
  return items;
}

}  // namespace

std::string WindowHost::DirectoryText() {
  return BytesFromText(form_.Directory->currentText());
}
std::vector<std::string> WindowHost::Roots() {
  return SplitDirectoryText(DirectoryText());
}
std::string WindowHost::MaskText() {
  return BytesFromText(form_.MaskEdit->currentText());
}
bool WindowHost::SubDirectories() {
  return form_.SubDirectories->isChecked();
}
bool WindowHost::DoNotCheck() {
  return form_.DoNotCheck->isChecked();
}
bool WindowHost::IgnoreLinks() {
  return form_.IgnoreLinks->isChecked();
}
bool WindowHost::IncludeEmpty() {
  return form_.IncludeEmpty->isChecked();
}
bool WindowHost::SameName() {
  return form_.SameName->isChecked();
}
std::string WindowHost::MbText() {
  return BytesFromText(form_.Mb->text());
}

bool WindowHost::UseContentsCache() {
  return form_.UseCacheAction->isChecked();
}

std::vector<std::string> WindowHost::DirectoryHistory() {
  return Items(form_.Directory);
}

void WindowHost::SetDirectoryHistory(const std::vector<std::string>& items) {
  const bool was = form_.programWrite_;
  form_.programWrite_ = true;
  form_.Directory->clear();
  for (const std::string& s : items) form_.Directory->addItem(TextFromBytes(s));
  if (!items.empty()) form_.Directory->setCurrentIndex(0);
  form_.programWrite_ = was;
}

std::vector<std::string> WindowHost::MaskHistory() {
  return Items(form_.MaskEdit);
}

void WindowHost::SetMaskHistory(const std::vector<std::string>& items) {
  form_.MaskEdit->clear();
  for (const std::string& s : items) form_.MaskEdit->addItem(TextFromBytes(s));
  if (!items.empty()) form_.MaskEdit->setCurrentIndex(0);
}

void WindowHost::SetStatus(const std::string& text) {
  form_.pendingStatus_ = DisplayText(text);
  form_.statusDirty_ = true;
}

void WindowHost::SetTotal(int total) {
  form_.pendingTotal_ = QString::number(total);
  form_.totalDirty_ = true;
}

void WindowHost::SetCurrentText(const std::string& text) {
  if (text == form_.currentText_) return;
  form_.currentText_ = text;
  form_.pendingCurrent_ = DisplayText(text);
  form_.currentDirty_ = true;
  // The field's change handler runs at once, as it would for a write into the field.
  form_.CurrentChange();
}

void WindowHost::SetInfoText(const std::string& text) {
  form_.pendingInfo_ = DisplayText(text);
  form_.infoDirty_ = true;
}

void WindowHost::SetProgress(const engine::SearchProgress& progress) {
  form_.pendingProgress_ = progress;
  form_.progressDirty_ = true;
}

void WindowHost::SetBusyCursor(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++form_.busyDepth_;
  } else if (form_.busyDepth_ > 0) {
    QApplication::restoreOverrideCursor();
    --form_.busyDepth_;
  }
}

void WindowHost::ProcessEvents() {
  form_.FlushDisplay();
  QCoreApplication::processEvents();
  // A close that arrived while the search's own reset was pumping would be undone when the
  // search clears the flag to start: once the window is closing, every pump cancels again.
  if (form_.closing_) form_.eng_.bCancel = true;
}

void WindowHost::SetSearchRunning(bool running) {
  form_.SearchAction->setEnabled(!running);
  form_.DirectoryAction->setEnabled(!running);
  form_.CancelAction1->setEnabled(running);
  form_.Directory->setEnabled(!running);
  form_.MaskEdit->setEnabled(!running);
  if (!running) form_.FlushDisplay();
}

void WindowHost::SetSearchActionEnabled(bool enabled) {
  form_.SearchAction->setEnabled(enabled);
}

void WindowHost::SetCancelEnabled(bool enabled) {
  form_.CancelAction1->setEnabled(enabled);
}

void WindowHost::UpdateActionStates() {
  form_.PopupMenuEqualPopup();
  form_.PopupMenuGroupsPopup();
}

void WindowHost::ClearGroups() {
  form_.groups_->Clear();
}

void WindowHost::AddGroup(int caption, const std::string&) {
  // The path is read back from the catalogue (entry caption - 1) when the row is shown.
  form_.groups_->Append(caption);
}

int WindowHost::GroupCount() {
  return form_.groups_->Count();
}

bool WindowHost::HasSelectedGroup() {
  return form_.SelectedGroupRow() >= 0;
}

void WindowHost::SelectGroup(int row) {
  form_.SelectGroupRow(row);
}

void WindowHost::ClearEqualFiles() {
  form_.equal_->Clear();
}

void WindowHost::AddEqualFile(int index) {
  form_.equal_->Append(index);
}

int WindowHost::EqualFileCount() {
  return form_.equal_->Count();
}

std::vector<int> WindowHost::SortEqualFiles() {
  form_.MainListColumnClick(-1);
  return form_.equal_->Indexes();
}

void WindowHost::SelectEqualFiles(const std::vector<bool>& selected) {
  form_.equal_->Flush();
  EqualFilesModel& model = *form_.equal_;
  const int rows = std::min(model.rowCount(), static_cast<int>(selected.size()));
  // One selection of whole runs, so the selection handler runs once, not once per row.
  QItemSelection selection;
  int first = -1;
  for (int r = 0; r < rows;) {
    if (!selected[static_cast<size_t>(r)]) {
      ++r;
      continue;
    }
    int end = r;
    while (end + 1 < rows && selected[static_cast<size_t>(end + 1)]) ++end;
    selection.select(model.index(r, 0), model.index(end, 0));
    if (first < 0) first = r;
    r = end + 1;
  }
  QItemSelectionModel* sm = form_.MainList->selectionModel();
  sm->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (first >= 0) {
    sm->setCurrentIndex(model.index(first, 0), QItemSelectionModel::NoUpdate);
    form_.MainList->scrollTo(model.index(first, 0));
  }
}

void WindowHost::DrawItem() {
  form_.DrawItem();
}

void WindowHost::ReleasePreview() {
  form_.ReleasePreview();
}

}  // namespace tspot::ui
