// Undo of the last run of the action journal: the item of the equal-files popup, its caption
// naming the run, the question and the undo itself.
#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <cstring>

#include "actions/Journal.h"
#include "actions/Undo.h"
#include "ui/MainWindow.h"
#include "ui/PathText.h"
#include "ui/WindowActionHost.h"

namespace tspot::ui {

void MainWindow::SetUpUndo() {
  actionHost_->SetJournal(
      std::make_shared<actions::Journal>(actions::Journal::DefaultPath(), "window"));
  UndoAction = new QAction(tr("&Undo..."), this);
  UndoAction->setShortcut(QKeySequence::Undo);
  UndoAction->setStatusTip(
      tr("Undo the last action or batch: files come back from the trash, "
         "links become separate files again"));
  addAction(UndoAction);
  connect(UndoAction, &QAction::triggered, this, [this] { UndoLastRun(); });
  EqualFilesMenu->addSeparator();
  EqualFilesMenu->addAction(UndoAction);
  EditMenu->addAction(UndoAction);
  connect(EqualFilesMenu, &QMenu::aboutToShow, this, [this] { UpdateUndoAction(); });
  connect(EditMenu, &QMenu::aboutToShow, this, [this] { UpdateUndoAction(); });
  // The button keeps a short caption; the action's, which names the run, is its tip.
  connect(UndoButton, &QToolButton::clicked, UndoAction, &QAction::trigger);
  connect(UndoAction, &QAction::changed, this, [this] {
    UndoButton->setEnabled(UndoAction->isEnabled());
    UndoButton->setToolTip(QString(UndoAction->text()).remove(u'&'));
    UndoButton->setStatusTip(UndoAction->statusTip());
  });
  UndoAction->setEnabled(false);
  UpdateUndoAction();
}

void MainWindow::UpdateUndoAction() {
  auto plan = actions::LastRun(actions::Journal::Read(actionHost_->GetJournal()->Path()));
  // A run none of whose steps an undo could take back (files deleted for good) offers none.
  if (plan && !actions::UndoChangesSomething(*plan)) plan.reset();
  UndoAction->setEnabled(plan.has_value() && !actionRunning_);
  UndoAction->setText(plan ? tr("&Undo %1...").arg(QString::fromStdString(plan->action))
                           : tr("&Undo (nothing to undo)"));
}

void MainWindow::UndoLastRun() {
  if (actionRunning_ || search_ || closing_) return;
  actions::Journal& journal = *actionHost_->GetJournal();
  const actions::Journal::Contents contents = actions::Journal::Read(journal.Path());
  std::string warnings;
  for (const auto& w : contents.warnings) warnings += w + "\n";
  if (contents.err != 0) {
    AskUser(tr("Error in Echoframe"),
            DisplayText(journal.Path()) + tr("\ncannot be read: ") +
                QString::fromLocal8Bit(std::strerror(contents.err)),
            actions::Buttons::Ok);
    return;
  }
  const auto plan = actions::LastRun(contents);
  if (!plan) {
    AskUser(tr("Undo"), tr("There is nothing to undo."), actions::Buttons::Ok);
    return;
  }
  const std::string question =
      actions::UndoQuestion(*plan) + (warnings.empty() ? "" : "\n\n" + warnings);
  if (AskUser(tr("Undo"), MessageText(question), actions::Buttons::YesNoSafe) !=
      actions::Answer::Yes)
    return;

  actionRunning_ = true;
  actionHost_->ReleasePreview();
  std::string left, forGood;
  const actions::UndoResult r =
      actions::RunUndo(*plan, &journal, actionHost_->FileOps(), [&](const actions::UndoOutcome& o) {
        if (!o.done) (o.forGood ? forGood : left) += o.path + ": " + o.text + "\n";
      });
  actionRunning_ = false;
  // The files put back return to their groups; the lists and figures follow.
  FollowFiles(true);
  UpdateUndoAction();
  std::string summary = std::to_string(r.done) + (r.done == 1 ? " file" : " files") + " restored.";
  if (!left.empty()) summary += "\n\nLeft as they are; Undo tries them again later:\n" + left;
  if (!forGood.empty()) summary += "\n\nLeft as they are for good:\n" + forGood;
  if (!r.journalError.empty())
    summary += "\n\nThe journal could not record the undo: " + r.journalError;
  AskUser(tr("Undo"), MessageText(summary), actions::Buttons::Ok);
}

}  // namespace tspot::ui
