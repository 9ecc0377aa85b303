// The File menu's "Compare with a reference folder...": opens the compare window (one per
// main window), with the main window's folders and options.
#include <QAction>
#include <QMenu>

#include "ui/CompareWindow.h"
#include "ui/MainWindow.h"

namespace tspot::ui {

void MainWindow::SetUpCompare() {
  CompareAction = new QAction(tr("&Compare with a reference folder..."), this);
  CompareAction->setStatusTip(
      tr("List the files of the folders searched that have no copy in a reference folder"));
  FileMenu->insertAction(QuitAction, CompareAction);
  FileMenu->insertSeparator(QuitAction);
  connect(CompareAction, &QAction::triggered, this, [this] { OpenCompareWindow(); });
}

CompareWindow* MainWindow::OpenCompareWindow() {
  auto* w = findChild<CompareWindow*>();
  if (!w) w = new CompareWindow(*this);
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

}  // namespace tspot::ui
