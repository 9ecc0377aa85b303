// The two result lists: selecting and walking groups, removing group rows, sorting both lists
// by their headers, the enabling passes of the result actions, and the refresh of the current
// file (DrawItem).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStatusBar>
#include <QTextEdit>
#include <QTreeView>
#include <algorithm>
#include <functional>

#include "actions/CloneAction.h"
#include "engine/CompareOptions.h"
#include "engine/GroupListing.h"
#include "platform/FileSystem.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/MainForm.h"
#include "ui/PathText.h"
#include "ui/WindowHost.h"

namespace tspot::ui {

namespace {

// Sets a flag for the lifetime of the scope and restores its previous value.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = was_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool was_;
};

void ShowSortArrow(QTreeView* list, int column, int order) {
  QHeaderView* h = list->header();
  h->setSortIndicator(column, order > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
  h->setSortIndicatorShown(true);
}

}  // namespace

// ---- The group list ----

int TMainForm::SelectedGroupRow() {
  const QModelIndexList rows = LogList->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void TMainForm::SelectGroupRow(int row) {
  groups_->Flush();
  if (row < 0 || row >= groups_->rowCount()) return;
  LogList->selectionModel()->setCurrentIndex(
      groups_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TMainForm::LogListSelectItem(const QItemSelection& selected) {
  if (quietGroupRemoval_) return;
  PopupMenuGroupsPopup();
  if (selected.isEmpty() || closing_) return;
  ListGroup(groups_->Caption(selected.indexes().front().row()));
  HighlightListedGroup();
}

void TMainForm::ListGroup(int caption) {
  const int anchor = caption - 1;
  equal_->Clear();
  std::vector<int> entries;
  int next = 0;
  if (search_) {
    // The copy of the group as the search found it: the catalogue is the worker's until the
    // search ends.
    if (auto it = foundEntries_.find(anchor); it != foundEntries_.end()) {
      entries = it->second;
      next = entries.back() + 1;
    }
  } else {
    statusBar()->clearMessage();
    const engine::GroupListing listing =
        engine::ListGroup(result_, anchor, engine::ReadCompareOptions(host_->Options()));
    result_.PartialLimit = listing.partialLimit;
    entries = listing.entries;
    next = listing.next;
  }
  if (entries.empty()) {
    SetCurrentText("");
    if (!search_) statusBar()->showMessage(tr("Nothing found"));
    ReleasePreview();
    return;
  }
  for (int e : entries) equal_->Append(e);
  MainListColumnClick(-1);
  SetCurrentText(std::to_string(next));
  std::vector<const engine::FINFO*> rows;
  for (int e : equal_->Indexes()) rows.push_back(Record(e));
  SelectEqualRows(engine::PreSelect(result_.Keep, rows));
  DrawItem();
}

void TMainForm::SelectEqualRows(const std::vector<bool>& selected) {
  equal_->Flush();
  EqualFilesModel& model = *equal_;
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
  QItemSelectionModel* sm = MainList->selectionModel();
  sm->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (first >= 0) {
    sm->setCurrentIndex(model.index(first, 0), QItemSelectionModel::NoUpdate);
    MainList->scrollTo(model.index(first, 0));
  }
}

const engine::FINFO* TMainForm::Record(int index) const {
  if (search_) {
    auto it = found_.find(index);
    return it == found_.end() ? nullptr : &it->second;
  }
  if (index < 0 || index >= static_cast<int>(result_.FileList.size())) return nullptr;
  return &result_.FileList[static_cast<size_t>(index)];
}

void TMainForm::HighlightListedGroup() {
  // A group whose files vanished outside the program passes the turn to the next group it
  // finds: the highlighted row follows, so the list never shows one group under another's row.
  if (closing_ || equal_->Count() == 0) return;
  const std::vector<int>& listed = equal_->Indexes();
  const int anchor = *std::min_element(listed.begin(), listed.end());
  const int current = SelectedGroupRow();
  if (current >= 0 && groups_->Caption(current) == anchor + 1) return;
  for (int r = 0; r < groups_->Count(); ++r) {
    if (groups_->Caption(r) != anchor + 1) continue;
    {
      FlagScope quiet(quietGroupRemoval_);  // the row is listed already
      SelectGroupRow(r);
    }
    LogList->scrollTo(groups_->index(r, 0), QAbstractItemView::EnsureVisible);
    PopupMenuGroupsPopup();
    return;
  }
}

void TMainForm::NextLogActionExecute() {
  if (navigating_) return;
  const int row = SelectedGroupRow();
  if (row < 0) return;
  const int target = row + 1;
  if (target >= groups_->Count()) return;  // no wrap-around
  FlagScope nav(navigating_);
  SelectGroupRow(target);
  LogList->scrollTo(groups_->index(target, 0), QAbstractItemView::EnsureVisible);
}

void TMainForm::PrevLogActionExecute() {
  if (navigating_) return;
  const int row = SelectedGroupRow();
  if (row < 0) return;
  const int target = row - 1;
  if (target < 0) return;
  FlagScope nav(navigating_);
  SelectGroupRow(target);
  LogList->scrollTo(groups_->index(target, 0), QAbstractItemView::EnsureVisible);
}

void TMainForm::OpenLogActionExecute() {
  if (SelectedGroupRow() >= 0) DrawItem();
}

void TMainForm::DelLogActionExecute() {
  // Only the row goes: the equal-files list, the catalogue and the files stay, and the
  // actions keep their states until the next enabling pass.
  const int row = SelectedGroupRow();
  if (row < 0) return;
  FlagScope quiet(quietGroupRemoval_);
  groups_->RemoveRow(row);
  // The view moves the selection to the following row; a removed row leaves none.
  LogList->selectionModel()->clearSelection();
}

void TMainForm::DelAllActionExecute() {
  FlagScope quiet(quietGroupRemoval_);
  groups_->Clear();
}

void TMainForm::LogListColumnClick(int column) {
  if (column >= 0) {
    if (column == SortMode) {
      SortOrder = -SortOrder;
    } else {
      SortMode = column;
      SortOrder = 1;
    }
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  groups_->Sort(SortMode, SortOrder);
  QApplication::restoreOverrideCursor();
  ShowSortArrow(LogList, SortMode, SortOrder);
}

// ---- The equal-files list ----

void TMainForm::MainListColumnClick(int column) {
  if (column >= 0) SortOrderMain = SortOrderMain != 0 ? -SortOrderMain : 1;
  equal_->Sort(SortOrderMain);
  ShowSortArrow(MainList, 0, SortOrderMain);
}

std::vector<TMainForm::EqualRow> TMainForm::EqualFileRows() {
  equal_->Flush();
  std::vector<EqualRow> rows;
  rows.reserve(static_cast<size_t>(equal_->rowCount()));
  for (int r = 0; r < equal_->rowCount(); ++r) rows.push_back({equal_->IndexOf(r), false});
  for (const QModelIndex& i : MainList->selectionModel()->selectedRows())
    rows[static_cast<size_t>(i.row())].selected = true;
  return rows;
}

int TMainForm::FirstSelectedEqualRow() {
  int first = -1;
  for (const QModelIndex& i : MainList->selectionModel()->selectedRows())
    if (first < 0 || i.row() < first) first = i.row();
  return first;
}

int TMainForm::SelectedEqualCount() {
  return static_cast<int>(MainList->selectionModel()->selectedRows().size());
}

void TMainForm::SetEqualRowSelected(int row, bool selected) {
  equal_->Flush();
  if (row < 0 || row >= equal_->rowCount()) return;
  MainList->selectionModel()->select(
      equal_->index(row, 0),
      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
          QItemSelectionModel::Rows);
}

void TMainForm::RemoveEqualRow(int row) {
  equal_->RemoveRow(row);
}

void TMainForm::RefreshEqualRow(int row) {
  equal_->Flush();
  equal_->Refresh(row);
  // The details shown may be those of this row.
  if (row == FirstSelectedEqualRow()) MainListSelectItem();
}

void TMainForm::MainListSelectItem() {
  const int first = FirstSelectedEqualRow();
  QString target;
  bool plain = true;
  if (const engine::FINFO* f = Record(equal_->IndexOf(first))) {
    target = DisplayText(f->Target());
    plain = f->Kind() == engine::kPlain;
  }
  // This hint is both the list's tip and its status-bar text. The tip shows the text literally,
  // and a plain file, whose target is its own path, has none (as its row has none).
  MainList->setToolTip(plain ? QString() : PlainTip(target));
  MainList->setStatusTip(target);
  PopupMenuEqualPopup();
  Info->clear();
  if (first < 0) return;
  FillInfo(first);
}

void TMainForm::DrawItem() {
  std::string name;
  const int first = FirstSelectedEqualRow();
  if (const engine::FINFO* f = Record(equal_->IndexOf(first))) name = f->Target();
  if (name.empty()) {
    if (const engine::FINFO* top = Record(equal_->IndexOf(0))) name = top->Path();
  }
  PanelView->update();
  if (!name.empty() && HasPreview() && platform::FileExists(name)) {
    PreviewSetName(name, PreviewAll->isChecked());
    return;
  }
  if (HasPreview()) PreviewSetName(std::string(), PreviewAll->isChecked());
  Info->clear();
}

void TMainForm::ReleasePreview() {
  if (HasPreview()) PreviewSetName(std::string(), PreviewAll->isChecked());
  Info->clear();
}

// ---- Enabling ----

void TMainForm::PopupMenuEqualPopup() {
  equal_->Flush();
  const int selected = SelectedEqualCount();
  const bool any = selected > 0;
  const bool notAll = any && selected < equal_->rowCount();
  for (QAction* a : {FolderAction, DeleteAction, Explorer, Original}) a->setEnabled(any);
  for (QAction* a : {HardlinkAction, Symblink, ShorcutAction}) a->setEnabled(notAll);
  // Clone asks the volume of the first selected file whether it can share data: one open and
  // one empty request, cheap enough for every enabling pass.
  bool clone = false;
  if (notAll) {
    const std::vector<std::string> paths = SelectedEqualPaths();
    clone = !paths.empty() && actions::CloneSupport(paths.front()) == 0;
  }
  CloneAction->setEnabled(clone);
  const bool catalogue = !result_.FileList.empty();
  for (QAction* a : {DeleteAll, ShortcutAll, SoftAll, HardAll, OriginalAll, CloneAll})
    a->setEnabled(catalogue);
}

void TMainForm::PopupMenuGroupsPopup() {
  groups_->Flush();
  FindAllAction->setEnabled(!Directory->currentText().isEmpty());
  const bool selected = SelectedGroupRow() >= 0;
  for (QAction* a : {OpenLogAction, NextLogAction, PrevLogAction, DelLogAction})
    a->setEnabled(selected);
  DelAllAction->setEnabled(groups_->rowCount() > 0);
}

// ---- Option boxes ----

void TMainForm::DoNotCheckClick() {
  // Without examining links every entry is a plain file, so ignoring links cannot apply.
  IgnoreLinks->setEnabled(!DoNotCheck->isChecked());
}

void TMainForm::DoViewClick() {
  PreviewAll->setEnabled(DoView->isChecked());
  if (!DoView->isChecked()) {
    DestroyPreview();
  } else if (!HasPreview()) {
    CreatePreview();
  }
  if (SelectedGroupRow() >= 0) DrawItem();
}

}  // namespace tspot::ui
