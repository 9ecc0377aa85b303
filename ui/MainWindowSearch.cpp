// Searching from the window: the search and cancel actions, the catalogue reset, the start
// from the command line, and the fields that show the search's progress and result.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/GroupFinder.h"
#include "engine/Reclaimable.h"
#include "ui/DirectoryText.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/History.h"
#include "ui/MainWindow.h"
#include "ui/PathText.h"
#include "ui/SearchRun.h"
#include "ui/WindowActionHost.h"
#include "ui/WindowHost.h"

namespace tspot::ui {

namespace {

// The paths the search could not read, one a line with the reason, for the summary's tip;
// empty when there are none. Long lists are cut: the tip must fit on the screen.
QString UnreadableTip(const std::vector<engine::SearchResult::PathProblem>& problems) {
  constexpr size_t kShown = 30;
  QStringList lines;
  for (size_t k = 0; k < problems.size() && k < kShown; ++k)
    lines << DisplayText(problems[k].path) + ": " + DisplayText(problems[k].text);
  if (problems.size() > kShown) lines << QString("... and %1 more").arg(problems.size() - kShown);
  if (lines.isEmpty()) return QString();
  lines.prepend("Not read:");
  // Names from the disk: shown as plain text, whatever markup they hold.
  return PlainTip(lines.join('\n'));
}

}  // namespace

void MainWindow::StartSearch() {
  // One search at a time: the inputs and the action stay disabled while one runs.
  if (closing_ || search_ || actionRunning_) return;
  if (!KeepFoldersUsable()) return;
  if (const std::string problem = host_->SizeProblem(); !problem.empty()) {
    AskUser(QStringLiteral("Twinspot"), DisplayText(problem), actions::Buttons::Ok);
    return;
  }
  RememberKeepFolders();
  // A list of proposals left open would stand over the results.
  if (QCompleter* c = DirectoryBox->lineEdit()->completer(); c && c->popup()) c->popup()->hide();
  // The directory box's text is recorded in its history as typed (roots separated by ";"); the
  // search gets the folders it names (WindowHost::Roots). An empty text does nothing at all:
  // no history, no reset.
  const std::string text = DirectoryHistoryText(host_->DirectoryText());
  if (text.empty()) return;
  std::vector<std::string> history = host_->DirectoryHistory();
  UpdateHistory(history, text);
  host_->SetDirectoryHistory(history);

  DirectoryChange();
  if (const std::string mask = host_->MaskText(); !mask.empty()) {
    std::vector<std::string> masks = host_->MaskHistory();
    UpdateHistory(masks, mask);
    host_->SetMaskHistory(masks);
  }

  resultOptions_ = host_->Options();
  search_ = std::make_unique<SearchRun>(resultOptions_, SearchGroupHook);
  connect(search_.get(), &SearchRun::progressed, this,
          [this](const engine::SearchProgress& p, const QString& folder) {
            SearchProgressed(p, folder);
          });
  connect(search_.get(), &SearchRun::groupsFound, this,
          [this](std::vector<FoundGroup>& groups, const FoundSoFar& soFar) {
            GroupsFound(groups, soFar);
          });
  connect(search_.get(), &SearchRun::finished, this, [this] { SearchFinished(true); });
  SetSearchRunning(true);
  search_->Start();
}

void MainWindow::CancelSearch() {
  if (search_) search_->Cancel();
  if (actionRunning_) actionHost_->StopRequested = true;
}

void MainWindow::SearchProgressed(const engine::SearchProgress& progress, const QString& folder) {
  using Phase = engine::SearchProgress::Phase;
  SetBusyCursor(progress.phase == Phase::kSorting);
  if (progress.phase == Phase::kScanning || progress.phase == Phase::kSorting)
    TotalField->setText(QString::number(progress.files));
  if (progress.phase == Phase::kComparing && progress.current >= 0)
    SetCurrentText(std::to_string(progress.current));
  const QString status = progress.phase == Phase::kScanning  ? folder
                         : progress.phase == Phase::kSorting ? tr("Sorting...")
                                                             : QString();
  if (status.isEmpty())
    statusBar()->clearMessage();
  else
    statusBar()->showMessage(status);
  ShowProgress(progress);
}

void MainWindow::GroupsFound(std::vector<FoundGroup>& groups, const FoundSoFar& soFar) {
  for (FoundGroup& g : groups) {
    for (size_t k = 0; k < g.entries.size(); ++k) found_.Add(g.entries[k], std::move(g.records[k]));
    found_.AddGroup(g.entries);
  }
  // The model reads the records of each group's entries: after the whole batch is held, so
  // that the look-up tables are sorted once for it.
  for (const FoundGroup& g : groups) groups_->Append(g.entries.front() + 1);
  groups_->Flush();
  ShowFilterCount();
  foundGroups_ = soFar.groups;
  foundReclaimable_ = soFar.reclaimable;
  ShowSummary(soFar.summary);
}

void MainWindow::SearchFinished(bool listFirst) {
  engine::SearchResult result = search_->TakeResult();
  search_.reset();
  found_.Clear();
  foundGroups_ = 0;
  foundReclaimable_ = 0;
  // The keep folders and rule may have been changed while the search ran: the window's hold.
  engine::KeepPolicy keep = std::move(result_.Keep);
  result_ = std::move(result);
  TakeNewResult();
  if (!(keep.keepFolders == result_.Keep.keepFolders && keep.rule == result_.Keep.rule)) {
    result_.Keep = std::move(keep);
    result_.ReclaimableBytes = engine::Reclaimable(result_);
  }

  SetBusyCursor(false);
  statusBar()->clearMessage();
  ShowProgress(engine::SearchProgress{});
  TotalField->setText(QString::number(result_.TotalEntries));
  SetCurrentText("");
  const QString summary = FinishedSummary();
  ShowSummary(summary);
  if (result_.Cancelled) {
    // The status bar says it too, until the next search or reset: the result is incomplete.
    ProgressLabel->setText(summary);
    ProgressLabel->setVisible(true);
  }
  SetSearchRunning(false);
  UpdateEqualActions();
  UpdateGroupActions();
  if (!listFirst || closing_) return;
  if (groups_->Count() > 0 && SelectedGroupRow() < 0) SelectGroupRow(0);
  // The keyboard goes on with the result: arrows move through the groups, Del removes one.
  GroupListView->setFocus(Qt::OtherFocusReason);
}

QString MainWindow::FinishedSummary() const {
  if (!result_.Cancelled) return DisplayText(engine::ResultSummary(result_));
  return tr("Cancelled: %1 groups so far, ").arg(result_.GroupsRecorded) +
         DisplayText(engine::SummaryText(result_));
}

void MainWindow::ShowUnreadable() {
  const auto& problems = result_.Unreadable;
  if (problems.empty()) return;
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(problems.size()));
  for (const auto& p : problems) lines << DisplayText(p.path) + ": " + DisplayText(p.text);
  ShowList(tr("Paths not read"),
           tr("The search could not read these paths, so files under them are missing from "
              "the result:"),
           lines);
}

void MainWindow::StopSearch() {
  if (!search_) return;
  search_->Cancel();
  SearchFinished(false);
}

void MainWindow::DirectoryChange() {
  // A search under way stops first: its catalogue goes with the reset.
  StopSearch();
  equal_->Clear();
  groups_->Clear();
  SetCurrentText("");
  engine::KeepPolicy keep = std::move(result_.Keep);
  result_ = engine::SearchResult{};
  result_.Keep = std::move(keep);
  TakeNewResult();
  ShowSummary(QString());
  ShowProgress(engine::SearchProgress{});
  ReleasePreview();
  UpdateEqualActions();
  UpdateGroupActions();
  CancelSearchAction->setEnabled(false);
}

void MainWindow::StartWithRoots(std::vector<std::string> roots) {
  roots_ = std::move(roots);
  QTimer::singleShot(0, this, [this] { OnIdle(); });
}

void MainWindow::StartWithResultFile(std::string path) {
  resultFile_ = std::move(path);
  QTimer::singleShot(0, this, [this] { OnIdle(); });
}

void MainWindow::OnIdle() {
  // Once per run.
  if (idleDone_) return;
  idleDone_ = true;
  if (!resultFile_.empty()) {
    OpenResults(resultFile_);
    return;
  }
  if (roots_.empty()) return;
  std::string text = roots_.front();
  for (size_t i = 1; i < roots_.size(); ++i) text += ";" + roots_[i];
  SetDirectoryTextQuietly(TextFromBytes(text));
  SetMaskTextQuietly(QString());
  StartSearch();
}

void MainWindow::SetDirectoryTextQuietly(const QString& text) {
  const bool was = programWrite_;
  programWrite_ = true;
  DirectoryBox->setEditText(text);
  programWrite_ = was;
}

void MainWindow::SetMaskTextQuietly(const QString& text) {
  MaskBox->setEditText(text);
}

void MainWindow::SetCurrentText(const std::string& text) {
  if (text == currentText_) return;
  currentText_ = text;
  CurrentField->setText(DisplayText(text));
  // The field's change handler runs at once, as it would for a write into the field.
  CurrentFieldEdited();
}

void MainWindow::CurrentFieldEdited() {
  // Reads the Current field (also when CompareFirstMib changed): its number, 0 when empty or no
  // number.
  const std::string& text = currentText_;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  CurrentEntry = (text.empty() || *end != 0) ? 0 : static_cast<int>(v);
}

void MainWindow::SetSearchRunning(bool running) {
  SearchAction->setEnabled(!running);
  BrowseAction->setEnabled(!running);
  CancelSearchAction->setEnabled(running);
  DirectoryBox->setEnabled(!running);
  MaskBox->setEnabled(!running);
  if (!running) FlushDisplay();
}

void MainWindow::SetBusyCursor(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void MainWindow::ShowSummary(const QString& text) {
  SummaryLine->setText(text);
  SummaryLine->setCursorPosition(0);  // the start of the line is what tells it
  // The tip holds the whole line, which a narrow window cuts, and the paths not read.
  const QString unreadable = UnreadableTip(result_.Unreadable);
  SummaryLine->setToolTip(unreadable.isEmpty() ? PlainTip(text) : unreadable);
  const size_t notRead = result_.Unreadable.size();
  UnreadableButton->setText(notRead == 1 ? tr("1 path could not be read")
                                         : tr("%1 paths could not be read").arg(notRead));
  UnreadableButton->setVisible(notRead > 0);
  ShowReclaimable();
}

void MainWindow::ShowProgress(const engine::SearchProgress& progress) {
  using Phase = engine::SearchProgress::Phase;
  const QString text = DisplayText(engine::ProgressText(progress));
  ProgressLabel->setText(text);
  ProgressLabel->setVisible(!text.isEmpty());
  if (progress.phase == Phase::kComparing && progress.bytesTotal > 0) {
    // Per mille: the byte counts do not fit the bar's int range.
    ProgressBar->setRange(0, 1000);
    ProgressBar->setValue(static_cast<int>(progress.bytesDone * 1000 / progress.bytesTotal));
  } else {
    // Scanning and sorting: how much is ahead is not known.
    ProgressBar->setRange(0, 0);
  }
  ProgressBar->setVisible(progress.phase != Phase::kIdle);
}

void MainWindow::FlushDisplay() {
  groups_->Flush();
  equal_->Flush();
}

}  // namespace tspot::ui
