// The commands that act on files, through WindowActionHost: the single-group actions, the
// batch over every group, the context menu of the selected files; and help and about. After
// each action the two enabling passes run again.
#include <QAction>

#include "actions/Batch.h"
#include "actions/CloneAction.h"
#include "actions/CopyAction.h"
#include "actions/DeleteAction.h"
#include "actions/Journal.h"
#include "actions/LinkActions.h"
#include "preview/ExplorerMenu.h"
#include "ui/AboutBox.h"
#include "ui/HelpWindow.h"
#include "ui/MainForm.h"
#include "ui/WindowActionHost.h"

namespace tspot::ui {

void TMainForm::RunAction(const std::function<void(actions::ActionHost&)>& action) {
  // One action at a time, and none on a list that a search or a listing is still filling.
  // The batch and the auto advance pump events, so a key press can arrive meanwhile.
  if (actionRunning_ || search_ || closing_) return;
  if (!KeepFoldersUsable()) return;
  actionRunning_ = true;
  RememberKeepFolders();
  {
    // One command is one run of the journal (a batch included).
    actions::JournalRun run(*actionHost_, {});
    action(*actionHost_);
  }
  actionRunning_ = false;
  FlushDisplay();
  PopupMenuEqualPopup();
  PopupMenuGroupsPopup();
  // The preview and the information panel show the row selected now: the action may have
  // removed or replaced the file they showed, and a batch leaves them released.
  if (!closing_) {
    DrawItem();
    MainListSelectItem();
  }
}

void TMainForm::FolderActionExecute() {
  RunAction([](actions::ActionHost& h) { actions::FolderActionExecute(h); });
}

void TMainForm::DeleteActionExecute() {
  RunAction([](actions::ActionHost& h) { actions::DeleteActionExecute(h); });
}

void TMainForm::HardlinkActionExecute() {
  RunAction([](actions::ActionHost& h) { actions::HardlinkActionExecute(h); });
}

void TMainForm::SoftlinkActionExecute() {
  RunAction([](actions::ActionHost& h) { actions::SoftlinkActionExecute(h); });
}

void TMainForm::ShorcutActionExecute() {
  RunAction([](actions::ActionHost& h) { actions::ShorcutActionExecute(h); });
}

void TMainForm::OriginalExecute() {
  RunAction([](actions::ActionHost& h) { actions::OriginalExecute(h); });
}

void TMainForm::CloneActionExecute() {
  RunAction([](actions::ActionHost& h) { actions::CloneActionExecute(h); });
}

void TMainForm::DeleteAllExecute(QAction* which) {
  actions::BatchMode mode = actions::BatchMode::None;
  if (which == DeleteAll)
    mode = actions::BatchMode::Delete;
  else if (which == ShortcutAll)
    mode = actions::BatchMode::Shortcut;
  else if (which == SoftAll)
    mode = actions::BatchMode::SymLink;
  else if (which == HardAll)
    mode = actions::BatchMode::HardLink;
  else if (which == OriginalAll)
    mode = actions::BatchMode::Copy;
  else if (which == CloneAll)
    mode = actions::BatchMode::Clone;
  if (mode == actions::BatchMode::None) return;
  RunAction([mode](actions::ActionHost& h) { actions::DeleteAllExecute(h, mode); });
}

std::vector<std::string> TMainForm::SelectedEqualPaths() {
  std::vector<std::string> paths;
  for (const EqualRow& r : EqualFileRows()) {
    if (const engine::FINFO* f = r.selected ? Record(r.index) : nullptr) paths.push_back(f->Path());
  }
  return paths;
}

void TMainForm::ExplorerExecute() {
  const std::vector<std::string> paths = SelectedEqualPaths();
  if (paths.empty()) return;
  // At the mouse cursor; the lists are not refreshed afterwards.
  preview::DoExplorerContextMenu(paths, this);
}

void TMainForm::HelpActionExecute() {
  HelpWindow::ShowHelp();
}

void TMainForm::AboutActionExecute() {
  MyAboutBox->exec();
}

}  // namespace tspot::ui
