// Keyboard use of the window: which controls Tab stops at, the tips that name each command's
// key, and context menus opened from the keyboard at the current row.
#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include "preview/KeyboardMenu.h"
#include "ui/MainWindow.h"
#include "ui/PathText.h"

namespace tspot::ui {

void MainWindow::SetUpKeys() {
  // Fields that only show something: a click still selects their text for copying, but Tab
  // passes them by.
  for (QWidget* w : std::initializer_list<QWidget*>{TotalField, CurrentField, SummaryLine,
                                                    ReclaimableField, FileInfoText})
    w->setFocusPolicy(Qt::ClickFocus);
  for (QAbstractScrollArea* area :
       std::initializer_list<QAbstractScrollArea*>{EqualFilesView, GroupListView, FileInfoText})
    preview::PlaceKeyboardMenus(area);
  UpdateActionTips();
}

void MainWindow::UpdateActionTips() {
  for (QAction* a : findChildren<QAction*>()) {
    const QString caption = PlainCaption(a->text());
    const QKeySequence key = a->shortcut();
    QString tip = key.isEmpty() ? caption
                                : caption + QStringLiteral(" (") +
                                      key.toString(QKeySequence::NativeText) + QStringLiteral(")");
    // A disabled Clone says why, when the reason is the volume rather than the selection.
    if ((a == CloneAction || a == CloneAllAction) && !a->isEnabled() && !cloneProblem_.isEmpty())
      tip += QStringLiteral(": ") + cloneProblem_;
    if (a == HardLinkAction && !a->isEnabled() && !hardLinkProblem_.isEmpty())
      tip += QStringLiteral(": ") + hardLinkProblem_;
    if (a == SymlinkAction && !a->isEnabled() && !symlinkProblem_.isEmpty())
      tip += QStringLiteral(": ") + symlinkProblem_;
    a->setToolTip(tip);
  }
}

}  // namespace tspot::ui
