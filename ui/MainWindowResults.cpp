// The File menu's "Save results..." and "Open results...": the groups on display written as
// the console's JSON report, and such a report read back and shown as a search that just
// ended. An opened result proves nothing by itself: listing a group reads its files again, and
// every action checks each file against the identity, size and times saved with it.
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>

#include "cli/ReportReader.h"
#include "engine/GroupFinder.h"
#include "engine/Reclaimable.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/MainWindow.h"
#include "ui/PathText.h"

namespace tspot::ui {

namespace {

const QString kCaption = QStringLiteral("Twinspot");
const QString kFilter = QStringLiteral("Twinspot results (*.json);;All files (*)");

}  // namespace

void MainWindow::SetUpResultFiles() {
  SaveResultsAction = new QAction(tr("&Save results..."), this);
  SaveResultsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  SaveResultsAction->setStatusTip(
      tr("Save the groups of equal files to a file, to be opened again later"));
  OpenResultsAction = new QAction(tr("&Open results..."), this);
  OpenResultsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  OpenResultsAction->setStatusTip(
      tr("Open groups saved earlier; their files are checked again before any action"));
  for (QAction* a : {SaveResultsAction, OpenResultsAction}) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }
  FileMenu->insertActions(QuitAction, {OpenResultsAction, SaveResultsAction});
  FileMenu->insertSeparator(QuitAction);
  ChooseResultFile = [this](const QString& title, bool save) -> std::optional<std::string> {
    const QString name = save ? QFileDialog::getSaveFileName(this, title, QString(), kFilter)
                              : QFileDialog::getOpenFileName(this, title, QString(), kFilter);
    if (name.isEmpty()) return std::nullopt;
    return BytesFromText(name);
  };
  connect(SaveResultsAction, &QAction::triggered, this, [this] {
    if (Searching() || ActionRunning()) return;
    if (groups_->Count() == 0) {
      AskUser(kCaption, tr("There are no groups of equal files to save."), actions::Buttons::Ok);
      return;
    }
    if (const auto path = ChooseResultFile(tr("Save results"), true)) SaveResults(*path);
  });
  connect(OpenResultsAction, &QAction::triggered, this, [this] {
    if (ActionRunning()) return;
    if (const auto path = ChooseResultFile(tr("Open results"), false)) OpenResults(*path);
  });
}

bool MainWindow::SaveResults(const std::string& path) {
  if (Searching() || ActionRunning()) return false;
  // The group rows on display, in their order: the rows removed from the list are left out.
  std::vector<size_t> rows;
  for (int r = 0; r < groups_->Count(); ++r) {
    const int anchor = groups_->Caption(r) - 1;
    if (anchor < 0 || static_cast<size_t>(anchor) >= result_.GroupOf.size()) continue;
    if (const int row = result_.GroupOf[static_cast<size_t>(anchor)]; row >= 0)
      rows.push_back(static_cast<size_t>(row));
  }
  engine::SearchOptions opts = resultOptions_;
  opts.Keep = result_.Keep;
  SetBusyCursor(true);
  const std::string err = cli::SaveReportFile(path, result_, opts, rows);
  SetBusyCursor(false);
  if (!err.empty()) {
    AskUser(kCaption, tr("The results could not be saved:\n") + DisplayText(err),
            actions::Buttons::Ok);
    return false;
  }
  statusBar()->showMessage(tr("Results saved to %1").arg(DisplayText(path)), 5000);
  return true;
}

bool MainWindow::OpenResults(const std::string& path) {
  if (ActionRunning()) return false;
  cli::OpenedReport opened;
  const std::string err = cli::ReadReportFile(path, opened);
  if (!err.empty()) {
    AskUser(kCaption, tr("The results could not be opened:\n") + DisplayText(err),
            actions::Buttons::Ok);
    return false;
  }
  // As a new search: whatever ran or was shown goes first.
  DirectoryChange();
  std::string roots;
  for (const std::string& root : opened.options.Roots) roots += (roots.empty() ? "" : ";") + root;
  SetDirectoryTextQuietly(TextFromBytes(roots));
  resultOptions_ = opened.options;
  // The keep folders and rule are the window's, as for a search.
  engine::KeepPolicy keep = std::move(result_.Keep);
  result_ = std::move(opened.result);
  result_.Keep = std::move(keep);
  result_.ReclaimableBytes = engine::Reclaimable(result_);
  for (size_t row = 0; row < result_.GroupStart.size(); ++row)
    groups_->Append(result_.EntriesOfGroup(row).front() + 1);
  groups_->Flush();
  TotalField->setText(QString::number(result_.TotalEntries));
  SetCurrentText("");
  ShowSummary(DisplayText(engine::ResultSummary(result_)));
  UpdateEqualActions();
  UpdateGroupActions();
  if (groups_->Count() > 0) SelectGroupRow(0);
  statusBar()->showMessage(tr("Results opened from %1").arg(DisplayText(path)), 5000);
  return true;
}

}  // namespace tspot::ui
