// The two result lists: selecting and walking groups, removing group rows, sorting both lists
// by their headers, filtering the group list, the enabling passes of the result actions, and
// the refresh of the current file (DrawItem).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <span>

#include "actions/CloneAction.h"
#include "actions/FileSystemChecks.h"
#include "actions/Ops.h"
#include "engine/CompareOptions.h"
#include "engine/GroupListing.h"
#include "engine/SizeFormat.h"
#include "platform/FileSystem.h"
#include "platform/VisibleText.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/MainWindow.h"
#include "ui/PathText.h"
#include "ui/SizeText.h"
#include "ui/WindowHost.h"

namespace tspot::ui {

namespace {

// Why a volume cannot share data between files, from the refusal of an empty share request.
QString CloneProblemText(int err) {
  // EOPNOTSUPP (ext4, tmpfs), EINVAL, ENOTTY or ENOSYS: the file system has no sharing at all.
  if (err == EOPNOTSUPP || err == EINVAL || err == ENOTTY || err == ENOSYS || err == EXDEV)
    return QObject::tr("not a copy-on-write file system");
  return QString::fromLocal8Bit(std::strerror(err));
}

}  // namespace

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

// The direction a column is first sorted in: numbers biggest first; texts, and the group
// number (the order found), ascending.
int FirstOrderOfGroupColumn(int column) {
  return column == GroupListModel::kGroup || column == GroupListModel::kFile ? 1 : -1;
}

int FirstOrderOfEqualColumn(int column) {
  return column == EqualFilesModel::kSize || column == EqualFilesModel::kModified ? -1 : 1;
}

QString CountText(int n) {
  return n == 0 ? QStringLiteral("0") : DisplayText(engine::FormatCount(n));
}

}  // namespace

// ---- The group list ----

int MainWindow::SelectedGroupRow() {
  const QModelIndexList rows = GroupListView->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void MainWindow::SelectGroupRow(int row) {
  groups_->Flush();
  if (row < 0 || row >= groups_->rowCount()) return;
  GroupListView->selectionModel()->setCurrentIndex(
      groups_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MainWindow::GroupSelectionChanged(const QItemSelection& selected) {
  if (quietGroupRemoval_) return;
  UpdateGroupActions();
  if (selected.isEmpty() || closing_) return;
  ListGroup(groups_->Caption(selected.indexes().front().row()));
  HighlightListedGroup();
}

void MainWindow::ListGroup(int caption) {
  const int anchor = caption - 1;
  equal_->Clear();
  std::vector<int> entries;
  int next = 0;
  if (search_) {
    // The copy of the group as the search found it: the catalogue is the worker's until the
    // search ends.
    if (const std::span<const int> found = found_.EntriesOf(anchor); !found.empty()) {
      entries.assign(found.begin(), found.end());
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
  // The group row shows the group as listed now: files gone or changed since the search.
  if (!search_) groups_->Update(*std::min_element(entries.begin(), entries.end()) + 1, entries);
  EqualHeaderClicked(-1);
  FitNameColumn();
  SetCurrentText(std::to_string(next));
  std::vector<const engine::FileRecord*> rows;
  for (int e : equal_->Indexes()) rows.push_back(Record(e));
  SelectEqualRows(engine::PreSelect(result_.Keep, rows));
  DrawItem();
}

void MainWindow::SelectEqualRows(const std::vector<bool>& selected) {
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
  QItemSelectionModel* sm = EqualFilesView->selectionModel();
  sm->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (first >= 0) {
    sm->setCurrentIndex(model.index(first, 0), QItemSelectionModel::NoUpdate);
    EqualFilesView->scrollTo(model.index(first, 0));
  }
}

const engine::FileRecord* MainWindow::Record(int index) const {
  if (search_) return found_.Find(index);
  if (index < 0 || index >= static_cast<int>(result_.FileRecords.size())) return nullptr;
  return &result_.FileRecords[static_cast<size_t>(index)];
}

void MainWindow::HighlightListedGroup() {
  // A group whose files vanished outside the program passes the turn to the next group it
  // finds: the highlighted row follows, so the list never shows one group under another's row.
  if (closing_ || equal_->Count() == 0) return;
  const std::vector<int>& listed = equal_->Indexes();
  const int anchor = *std::min_element(listed.begin(), listed.end());
  const int current = SelectedGroupRow();
  if (current >= 0 && groups_->Caption(current) == anchor + 1) return;
  groups_->Flush();
  const int r = groups_->RowOf(anchor + 1);
  if (r < 0) return;
  {
    FlagScope quiet(quietGroupRemoval_);  // the row is listed already
    SelectGroupRow(r);
  }
  GroupListView->scrollTo(groups_->index(r, 0), QAbstractItemView::EnsureVisible);
  UpdateGroupActions();
}

std::vector<int> MainWindow::GroupEntriesOf(int anchor) const {
  if (search_) {
    const std::span<const int> found = found_.EntriesOf(anchor);
    if (!found.empty()) return {found.begin(), found.end()};
    return {anchor};
  }
  if (anchor >= 0 && static_cast<size_t>(anchor) < result_.GroupOf.size()) {
    const int row = result_.GroupOf[static_cast<size_t>(anchor)];
    if (row >= 0 && static_cast<size_t>(row) < result_.GroupStart.size()) {
      const std::span<const int> group = result_.EntriesOfGroup(static_cast<size_t>(row));
      if (!group.empty() && group.front() == anchor) return {group.begin(), group.end()};
    }
  }
  return {anchor};
}

void MainWindow::GoToNextGroup() {
  if (navigating_) return;
  const int row = SelectedGroupRow();
  if (row < 0) return;
  const int target = row + 1;
  if (target >= groups_->Count()) return;  // no wrap-around
  FlagScope nav(navigating_);
  SelectGroupRow(target);
  GroupListView->scrollTo(groups_->index(target, 0), QAbstractItemView::EnsureVisible);
}

void MainWindow::GoToPreviousGroup() {
  if (navigating_) return;
  const int row = SelectedGroupRow();
  if (row < 0) return;
  const int target = row - 1;
  if (target < 0) return;
  FlagScope nav(navigating_);
  SelectGroupRow(target);
  GroupListView->scrollTo(groups_->index(target, 0), QAbstractItemView::EnsureVisible);
}

void MainWindow::RefreshGroup() {
  if (SelectedGroupRow() >= 0) DrawItem();
}

void MainWindow::RemoveSelectedGroup() {
  // Only the row goes: the equal-files list, the catalogue and the files stay, and the
  // actions keep their states until the next enabling pass.
  const int row = SelectedGroupRow();
  if (row < 0) return;
  FlagScope quiet(quietGroupRemoval_);
  groups_->RemoveRow(row);
  // The view moves the selection to the following row; a removed row leaves none.
  GroupListView->selectionModel()->clearSelection();
  ShowFilterCount();
}

void MainWindow::ClearGroupList() {
  FlagScope quiet(quietGroupRemoval_);
  groups_->Clear();
  ShowFilterCount();
}

void MainWindow::GroupHeaderClicked(int column) {
  if (column >= 0) {
    if (column == GroupSortColumn) {
      GroupSortOrder = -GroupSortOrder;
    } else {
      GroupSortColumn = column;
      GroupSortOrder = FirstOrderOfGroupColumn(column);
    }
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  groups_->Sort(GroupSortColumn, GroupSortOrder);
  QApplication::restoreOverrideCursor();
  ShowSortArrow(GroupListView, GroupSortColumn, GroupSortOrder);
}

// ---- The equal-files list ----

void MainWindow::ApplyGroupFilter() {
  filterPause_->stop();
  // A size that does not read hides nothing, and says so in red.
  const std::optional<int64_t> min = ParseSizeText(GroupMinSizeEdit->text());
  GroupMinSizeEdit->setStyleSheet(min ? QString() : QStringLiteral("QLineEdit { color: red; }"));
  groups_->Flush();
  const int caption = groups_->Caption(SelectedGroupRow());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  groups_->SetFilter(GroupFilter(GroupFilterEdit->text(), min.value_or(0)));
  QApplication::restoreOverrideCursor();
  // The group on display keeps its row highlighted while the filter shows it.
  if (const int row = caption > 0 ? groups_->RowOf(caption) : -1; row >= 0) {
    {
      FlagScope quiet(quietGroupRemoval_);
      SelectGroupRow(row);
    }
    GroupListView->scrollTo(groups_->index(row, 0), QAbstractItemView::EnsureVisible);
  }
  UpdateGroupActions();
}

void MainWindow::ShowFilterCount() {
  const int shown = groups_->Count();
  const int held = groups_->HeldCount();
  GroupFilterCount->setText(tr("%1 of %2 groups shown").arg(CountText(shown), CountText(held)));
  GroupFilterCount->setVisible(shown < held);
}

void MainWindow::EqualHeaderClicked(int column) {
  if (column >= 0) {
    if (column == EqualSortColumn) {
      EqualSortOrder = -EqualSortOrder;
    } else {
      EqualSortColumn = column;
      EqualSortOrder = FirstOrderOfEqualColumn(column);
    }
  }
  equal_->Sort(EqualSortColumn, EqualSortOrder);
  ShowSortArrow(EqualFilesView, EqualSortColumn, EqualSortOrder);
}

void MainWindow::FitNameColumn() {
  // The names are shown whole where the list has room: the folder column gives way. Measured
  // from the texts (the view lays its rows out later), over the first rows of a long list.
  equal_->Flush();
  QHeaderView* h = EqualFilesView->header();
  const QFontMetrics metrics = EqualFilesView->fontMetrics();
  int widest = 0;
  for (int r = 0; r < std::min(equal_->rowCount(), 1000); ++r)
    widest = std::max(widest, metrics.horizontalAdvance(
                                  equal_->index(r, EqualFilesModel::kName).data().toString()));
  // The mark's check box, the row image, the gaps around them and the cell's margins.
  const int check = EqualFilesView->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
  const int wanted = widest + check + EqualFilesView->iconSize().width() + 20;
  const int least = h->sectionSizeHint(EqualFilesModel::kName);
  h->resizeSection(EqualFilesModel::kName,
                   std::max(least, std::min(wanted, EqualFilesView->viewport()->width() / 2)));
}

std::vector<MainWindow::EqualRow> MainWindow::EqualFileRows() {
  equal_->Flush();
  std::vector<EqualRow> rows;
  rows.reserve(static_cast<size_t>(equal_->rowCount()));
  for (int r = 0; r < equal_->rowCount(); ++r) rows.push_back({equal_->IndexOf(r), false});
  for (const QModelIndex& i : EqualFilesView->selectionModel()->selectedRows())
    rows[static_cast<size_t>(i.row())].selected = true;
  return rows;
}

int MainWindow::FirstSelectedEqualRow() {
  int first = -1;
  for (const QModelIndex& i : EqualFilesView->selectionModel()->selectedRows())
    if (first < 0 || i.row() < first) first = i.row();
  return first;
}

int MainWindow::SelectedEqualCount() {
  return static_cast<int>(EqualFilesView->selectionModel()->selectedRows().size());
}

void MainWindow::SetEqualRowSelected(int row, bool selected) {
  equal_->Flush();
  if (row < 0 || row >= equal_->rowCount()) return;
  EqualFilesView->selectionModel()->select(
      equal_->index(row, 0),
      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
          QItemSelectionModel::Rows);
}

void MainWindow::RemoveEqualRow(int row) {
  equal_->RemoveRow(row);
}

void MainWindow::RefreshEqualRow(int row) {
  equal_->Flush();
  equal_->Refresh(row);
  // The details shown may be those of this row.
  if (row == FirstSelectedEqualRow()) EqualSelectionChanged();
}

void MainWindow::EqualSelectionChanged() {
  const int first = FirstSelectedEqualRow();
  QString target;
  bool plain = true;
  if (const engine::FileRecord* f = Record(equal_->IndexOf(first))) {
    target = DisplayText(f->Target());
    plain = f->Kind() == engine::kPlain;
  }
  // This hint is both the list's tip and its status-bar text. The tip shows the text literally,
  // and a plain file, whose target is its own path, has none (as its row has none).
  EqualFilesView->setToolTip(plain ? QString() : PlainTip(target));
  EqualFilesView->setStatusTip(target);
  UpdateEqualActions();
  FileInfoText->clear();
  if (first < 0) return;
  FillInfo(first);
}

void MainWindow::DrawItem() {
  std::string name;
  const int first = FirstSelectedEqualRow();
  if (const engine::FileRecord* f = Record(equal_->IndexOf(first))) name = f->Target();
  if (name.empty()) {
    if (const engine::FileRecord* top = Record(equal_->IndexOf(0))) name = top->Path();
  }
  PreviewArea->update();
  if (!name.empty() && HasPreview() && platform::FileExists(name)) {
    PreviewSetName(name, PreviewAllCheck->isChecked());
    return;
  }
  if (HasPreview()) PreviewSetName(std::string(), PreviewAllCheck->isChecked());
  FileInfoText->clear();
}

void MainWindow::ReleasePreview() {
  if (HasPreview()) PreviewSetName(std::string(), PreviewAllCheck->isChecked());
  FileInfoText->clear();
}

// ---- Enabling ----

void MainWindow::UpdateEqualActions() {
  equal_->Flush();
  const int selected = SelectedEqualCount();
  const bool any = selected > 0;
  const bool notAll = any && selected < equal_->rowCount();
  for (QAction* a : {OpenFolderAction, DeleteAction, ContextMenuAction, CopyOriginalAction})
    a->setEnabled(any);
  ShortcutAction->setEnabled(notAll);
  // Clone asks the volume of the first selected file (else of the first file listed) whether
  // it can share data: one open and one empty request, cheap enough for every enabling pass.
  // A volume that cannot disables "Clone all" too, and both tips say why.
  std::string probe;
  if (any) {
    const std::vector<std::string> paths = SelectedEqualPaths();
    if (!paths.empty()) probe = paths.front();
  } else if (const engine::FileRecord* top = Record(equal_->IndexOf(0))) {
    probe = top->Path();
  }
  const int support = probe.empty() ? 0 : actions::CloneSupport(probe);
  cloneProblem_ = support == 0 ? QString() : CloneProblemText(support);
  CloneAction->setEnabled(notAll && support == 0);
  // Links are asked of the same volume: its type, or a probe made once per mount (FUSE,
  // network shares), so that exFAT through FUSE is known as well as the kernel's exFAT.
  static const actions::Ops kSystemOps = actions::SystemOps();
  const std::string hardWhy =
      probe.empty() ? std::string() : actions::LinkRefusal(kSystemOps, probe, true);
  const std::string symWhy =
      probe.empty() ? std::string() : actions::LinkRefusal(kSystemOps, probe, false);
  hardLinkProblem_ = QString::fromStdString(platform::VisibleText(hardWhy));
  symlinkProblem_ = QString::fromStdString(platform::VisibleText(symWhy));
  HardLinkAction->setEnabled(notAll && hardWhy.empty());
  SymlinkAction->setEnabled(notAll && symWhy.empty());
  const bool catalogue = !result_.FileRecords.empty();
  for (QAction* a : {DeleteAllAction, ShortcutAllAction, SymlinkAllAction, HardLinkAllAction,
                     CopyOriginalAllAction})
    a->setEnabled(catalogue);
  CloneAllAction->setEnabled(catalogue && support == 0);
  UpdateActionTips();
}

void MainWindow::UpdateGroupActions() {
  groups_->Flush();
  FindAllAction->setEnabled(!DirectoryBox->currentText().isEmpty());
  const bool selected = SelectedGroupRow() >= 0;
  for (QAction* a : {RefreshGroupAction, NextGroupAction, PreviousGroupAction, RemoveGroupAction})
    a->setEnabled(selected);
  ClearGroupsAction->setEnabled(groups_->rowCount() > 0);
  ShowFilterCount();
}

// ---- Option boxes ----

void MainWindow::LinkCheckToggled() {
  // Without examining links every entry is a plain file, so ignoring links cannot apply.
  IgnoreLinksCheck->setEnabled(!SkipLinkCheck->isChecked());
}

void MainWindow::PreviewToggled() {
  PreviewAllCheck->setEnabled(PreviewCheck->isChecked());
  if (!PreviewCheck->isChecked()) {
    DestroyPreview();
  } else if (!HasPreview()) {
    CreatePreview();
  }
  if (SelectedGroupRow() >= 0) DrawItem();
}

}  // namespace tspot::ui
