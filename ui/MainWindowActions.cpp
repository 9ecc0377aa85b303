// The commands that act on files, through WindowActionHost: the single-group actions, the
// batch over every group, the context menu of the selected files; and help and about. After
// each action the two enabling passes run again.
#include <QAction>
#include <QTimer>

#include "actions/Batch.h"
#include "actions/CloneAction.h"
#include "actions/CopyAction.h"
#include "actions/DeleteAction.h"
#include "actions/Journal.h"
#include "actions/LinkActions.h"
#include "preview/FileContextMenu.h"
#include "ui/AboutBox.h"
#include "ui/HelpWindow.h"
#include "ui/MainWindow.h"
#include "ui/WindowActionHost.h"

namespace tspot::ui {

bool MainWindow::BeginAction() {
  // One action at a time, and none on a list that a search or a listing is still filling. A
  // batch runs across turns of the event loop and a box waits for its answer in one, so a key
  // press can arrive meanwhile.
  if (actionRunning_ || search_ || closing_) return false;
  if (!KeepFoldersUsable()) return false;
  actionRunning_ = true;
  RememberKeepFolders();
  return true;
}

void MainWindow::RunAction(const std::function<void(actions::ActionHost&)>& action) {
  if (!BeginAction()) return;
  {
    // One command is one run of the journal.
    actions::JournalRun run(*actionHost_, {});
    action(*actionHost_);
  }
  EndAction();
}

void MainWindow::EndAction() {
  actionRunning_ = false;
  FlushDisplay();
  if (!closing_) {
    // The result, the group list, the counters and the marks follow what the action did.
    FollowFiles(false);
    UpdateUndoAction();
  }
  UpdateEqualActions();
  UpdateGroupActions();
  // The preview and the information panel show the row selected now: the action may have
  // removed or replaced the file they showed, and a batch leaves them released.
  if (!closing_) {
    DrawItem();
    EqualSelectionChanged();
  }
}

void MainWindow::OpenContainingFolder() {
  RunAction([](actions::ActionHost& h) { actions::OpenContainingFolder(h); });
}

void MainWindow::DeleteSelected() {
  RunAction([](actions::ActionHost& h) { actions::DeleteSelected(h); });
}

void MainWindow::HardLinkSelected() {
  RunAction([](actions::ActionHost& h) { actions::HardLinkSelected(h); });
}

void MainWindow::SymlinkSelected() {
  RunAction([](actions::ActionHost& h) { actions::SymlinkSelected(h); });
}

void MainWindow::ShortcutSelected() {
  RunAction([](actions::ActionHost& h) { actions::ShortcutSelected(h); });
}

void MainWindow::CopyOriginalSelected() {
  RunAction([](actions::ActionHost& h) { actions::CopyOriginalSelected(h); });
}

void MainWindow::CloneSelected() {
  RunAction([](actions::ActionHost& h) { actions::CloneSelected(h); });
}

void MainWindow::RunBatchAction(QAction* which) {
  actions::BatchMode mode = actions::BatchMode::None;
  if (which == DeleteAllAction)
    mode = actions::BatchMode::Delete;
  else if (which == ShortcutAllAction)
    mode = actions::BatchMode::Shortcut;
  else if (which == SymlinkAllAction)
    mode = actions::BatchMode::SymLink;
  else if (which == HardLinkAllAction)
    mode = actions::BatchMode::HardLink;
  else if (which == CopyOriginalAllAction)
    mode = actions::BatchMode::Copy;
  else if (which == CloneAllAction)
    mode = actions::BatchMode::Clone;
  if (mode == actions::BatchMode::None || !BeginAction()) return;
  if (!actions::ConfirmBatch(*actionHost_, mode)) {
    EndAction();
    return;
  }
  // The batch's journal run is the command's run: the batch holds it until it ends.
  batch_ = std::make_unique<actions::BatchRun>(*actionHost_, mode);
  QTimer::singleShot(0, this, [this] { StepBatch(); });
}

void MainWindow::StepBatch() {
  if (!batch_) return;
  if (!closing_ && batch_->Step()) {
    FlushDisplay();
    QTimer::singleShot(0, this, [this] { StepBatch(); });
    return;
  }
  EndBatch();
}

void MainWindow::EndBatch() {
  if (!batch_) return;
  batch_->Finish();
  batch_.reset();
  EndAction();
}

std::vector<std::string> MainWindow::SelectedEqualPaths() {
  std::vector<std::string> paths;
  for (const EqualRow& r : EqualFileRows()) {
    if (const engine::FileRecord* f = r.selected ? Record(r.index) : nullptr)
      paths.push_back(f->Path());
  }
  return paths;
}

void MainWindow::OpenFileContextMenu() {
  const std::vector<std::string> paths = SelectedEqualPaths();
  if (paths.empty()) return;
  // At the mouse cursor; the lists are not refreshed afterwards.
  preview::ShowFileContextMenu(paths, this);
}

void MainWindow::OpenHelp() {
  HelpWindow::ShowHelp();
}

void MainWindow::OpenAboutBox() {
  AboutDialog->exec();
}

}  // namespace tspot::ui
