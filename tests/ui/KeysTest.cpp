// Shortcut keys of the actions reach them while the window is active, but a text box keeps
// the editing keys it uses itself: Del in the directory box deletes a character, not files.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <set>

#include "actions/ActionHost.h"
#include "actions/CloneAction.h"
#include "tests/ui/FormFixture.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"

namespace tspot::test {
namespace {

TEST(WindowKeys, ShortcutsAndTextBoxes) {
  TempDir dir;
  auto form = MakeForm(dir);
  form->show();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QWidget* directoryEdit = form->DirectoryBox->lineEdit();
  QWidget* mainList = form->EqualFilesView;
  QWidget* logList = form->GroupListView;
  struct Case {
    const char* name;
    QWidget* focus;
    QAction* action;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool fires;
  } cases[] = {
      {"Del in the directory box", directoryEdit, form->DeleteAction, Qt::Key_Delete,
       Qt::NoModifier, false},
      {"Shift+Del in the directory box", directoryEdit, form->SymlinkAction, Qt::Key_Delete,
       Qt::ShiftModifier, false},
      {"Del in the equal-files list", mainList, form->DeleteAction, Qt::Key_Delete, Qt::NoModifier,
       true},
      {"Ctrl+Del in the equal-files list", mainList, form->HardLinkAction, Qt::Key_Delete,
       Qt::ControlModifier, true},
      {"PgDn in the group list", logList, form->NextGroupAction, Qt::Key_PageDown, Qt::NoModifier,
       true},
      {"PgUp in the group list", logList, form->PreviousGroupAction, Qt::Key_PageUp, Qt::NoModifier,
       true},
      {"F5 in the group list", logList, form->RefreshGroupAction, Qt::Key_F5, Qt::NoModifier, true},
      {"Esc in the group list", logList, form->CancelSearchAction, Qt::Key_Escape, Qt::NoModifier,
       true},
      // Del and its variants act on files only from the equal-files list.
      {"Del in the group list", logList, form->DeleteAction, Qt::Key_Delete, Qt::NoModifier, false},
      {"Del in the group list removes the group", logList, form->RemoveGroupAction, Qt::Key_Delete,
       Qt::NoModifier, true},
      {"Del in the equal-files list keeps the group", mainList, form->RemoveGroupAction,
       Qt::Key_Delete, Qt::NoModifier, false},
      {"Ctrl+Del in the group list", logList, form->HardLinkAction, Qt::Key_Delete,
       Qt::ControlModifier, false},
      {"Shift+Del in the group list", logList, form->SymlinkAction, Qt::Key_Delete,
       Qt::ShiftModifier, false},
      {"Alt+Del in the group list", logList, form->ShortcutAction, Qt::Key_Delete, Qt::AltModifier,
       false},
      {"Ctrl+Shift+Del in the group list", logList, form->CloneAction, Qt::Key_Delete,
       Qt::ControlModifier | Qt::ShiftModifier, false},
      {"Del in the file information", form->FileInfoText, form->DeleteAction, Qt::Key_Delete,
       Qt::NoModifier, false},
  };
  for (const Case& c : cases) {
    c.action->setEnabled(true);
    c.focus->setFocus();
    QSignalSpy spy(c.action, &QAction::triggered);
    QTest::keyClick(c.focus, c.key, c.mods);
    EXPECT_EQ(spy.count(), c.fires ? 1 : 0) << c.name;
  }
}

// Del pressed in the group list after a search: the group's row goes, its files stay.
TEST(WindowKeys, DelInTheGroupListRemovesTheRowNotTheFiles) {
  TempDir dir;
  const std::string a = dir.write("a/x", "same"), b = dir.write("b/x", "same");
  dir.write("a/y", "other!"), dir.write("b/y", "other!");
  auto form = MakeForm(dir);
  form->AskUser = [](const QString& caption, const QString& text, actions::Buttons) {
    ADD_FAILURE() << caption.toStdString() << ": " << text.toStdString();
    return actions::Answer::No;
  };
  form->UseTrashCheck->setChecked(false);
  form->show();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->DirectoryBox->setEditText(QString::fromStdString(dir.path()));
  form->SearchAction->trigger();
  WaitForSearch(*form);
  ASSERT_EQ(form->Groups().Count(), 2);
  ASSERT_GE(form->FirstSelectedEqualRow(), 0);  // a file is selected in the equal-files list
  form->GroupListView->setFocus();
  QTest::keyClick(form->GroupListView, Qt::Key_Delete);
  EXPECT_EQ(form->Groups().Count(), 1);
  EXPECT_EQ(ReadFile(a), "same");
  EXPECT_EQ(ReadFile(b), "same");
  EXPECT_EQ(ReadFile(dir / "a/y"), "other!");
  EXPECT_EQ(ReadFile(dir / "b/y"), "other!");
}

// Two groups of two equal files, searched in a shown and active window.
std::unique_ptr<ui::MainWindow> SearchedForm(const TempDir& dir) {
  dir.write("a/x", "same"), dir.write("b/x", "same");
  dir.write("a/y", "other!"), dir.write("b/y", "other!");
  auto form = MakeForm(dir);
  form->show();
  QApplication::setActiveWindow(form.get());
  EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->DirectoryBox->setEditText(QString::fromStdString(dir.path()));
  form->DirectoryBox->setFocus();
  form->SearchAction->trigger();
  WaitForSearch(*form);
  return form;
}

TEST(WindowKeys, AfterASearchTheGroupListHasTheFocus) {
  TempDir dir;
  auto form = SearchedForm(dir);
  ASSERT_EQ(form->Groups().Count(), 2);
  EXPECT_EQ(QApplication::focusWidget(), form->GroupListView);
  EXPECT_EQ(form->SelectedGroupRow(), 0);
  // The arrows go on from there: Down lists the second group.
  QTest::keyClick(form->GroupListView, Qt::Key_Down);
  EXPECT_EQ(form->SelectedGroupRow(), 1);
}

// Tab, all the way round the window, never stops at a field that only shows something; a
// click still gives those the focus, to select and copy their text.
TEST(WindowKeys, TabSkipsTheReadOnlyFields) {
  TempDir dir;
  auto form = SearchedForm(dir);
  const std::set<QWidget*> readOnly{form->TotalField, form->CurrentField, form->SummaryLine,
                                    form->ReclaimableField, form->FileInfoText};
  for (QWidget* w : readOnly)
    EXPECT_EQ(w->focusPolicy(), Qt::ClickFocus) << w->metaObject()->className();
  std::set<QWidget*> reached;
  form->DirectoryBox->setFocus();
  for (int k = 0; k < 80; ++k) {
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    reached.insert(at);
    QTest::keyClick(at, Qt::Key_Tab);
  }
  for (QWidget* w : readOnly) EXPECT_EQ(reached.count(w), 0u) << w->metaObject()->className();
  EXPECT_EQ(reached.count(form->GroupListView), 1u);
  EXPECT_EQ(reached.count(form->EqualFilesView), 1u);
}

// The Menu key and Shift+F10 open a list's or the information panel's menu at its current
// row (the text cursor), wherever the pointer is; a mouse click opens it at the pointer.
TEST(WindowKeys, KeyboardContextMenusOpenAtTheCurrentRow) {
  TempDir dir;
  auto form = SearchedForm(dir);
  form->SelectGroupRow(1);
  ASSERT_EQ(form->EqualFiles().Count(), 2);
  form->EqualFilesView->setCurrentIndex(form->EqualFiles().index(1, 0));
  form->FileInfoText->setFocus();
  QTextCursor cursor = form->FileInfoText->textCursor();
  cursor.movePosition(QTextCursor::End);
  form->FileInfoText->setTextCursor(cursor);
  struct Case {
    const char* label;
    QAbstractScrollArea* area;
    QMenu* menu;
    QRect at;  // where the menu is expected, in the viewport's coordinates
  } cases[] = {
      {"equal-files list", form->EqualFilesView, form->EqualFilesMenu,
       form->EqualFilesView->visualRect(form->EqualFiles().index(1, 0))},
      {"group list", form->GroupListView, form->GroupListMenu,
       form->GroupListView->visualRect(form->Groups().index(1, 0))},
      {"information panel", form->FileInfoText, form->InfoTextMenu,
       form->FileInfoText->cursorRect().adjusted(0, 0, 40, 1)},
  };
  const QPoint farAway(5, 5);
  for (const Case& c : cases) {
    ASSERT_TRUE(c.at.isValid()) << c.label;
    for (int how = 0; how < 2; ++how) {
      c.area->setFocus();
      QSignalSpy asked(c.area, &QWidget::customContextMenuRequested);
      if (how == 0) {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, farAway, c.area->mapToGlobal(farAway));
        QCoreApplication::sendEvent(c.area, &event);
      } else {
        QTest::keyClick(c.area, Qt::Key_F10, Qt::ShiftModifier);
      }
      ASSERT_EQ(asked.count(), 1) << c.label << " " << how;
      const QPoint p = asked.at(0).at(0).toPoint();
      EXPECT_TRUE(c.at.contains(p)) << c.label << " " << how << ": " << p.x() << "," << p.y();
      EXPECT_TRUE(c.menu->isVisible()) << c.label;
      c.menu->hide();
    }
    // The mouse: at the pointer, as before.
    QSignalSpy asked(c.area, &QWidget::customContextMenuRequested);
    QContextMenuEvent click(QContextMenuEvent::Mouse, farAway,
                            c.area->viewport()->mapToGlobal(farAway));
    QCoreApplication::sendEvent(c.area->viewport(), &click);
    ASSERT_EQ(asked.count(), 1) << c.label;
    EXPECT_EQ(asked.at(0).at(0).toPoint(), farAway) << c.label;
    c.menu->hide();
  }
}

// A button's tip names its key; buttons without a key show no tip (their hint is in the status
// bar). Remove's key (Del, in the group list) is in its tip and beside it in the menu.
TEST(WindowKeys, ButtonTipsNameTheirKeys) {
  TempDir dir;
  auto form = SearchedForm(dir);
  struct Case {
    QToolButton* button;
    const char* tip;
  } cases[] = {
      {form->DeleteButton, "Delete (Del)"},
      {form->HardLinkButton, "Hard link (Ctrl+Del)"},
      {form->SymlinkButton, "Symbolic link (Shift+Del)"},
      {form->ShortcutButton, "Shortcut (Alt+Del)"},
      {form->FolderButton, "Folder (Ctrl+Return)"},
      {form->CancelButton, "Cancel (Esc)"},
      {form->NextButton, "Next (PgDown)"},
      {form->PreviousButton, "Previous (PgUp)"},
      {form->RefreshButton, "Refresh (F5)"},
      {form->RemoveButton, "Remove (Del)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.button->toolTip(), c.tip);
    QToolTip::hideText();
    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), c.button->mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(c.button, &tip);
    EXPECT_EQ(QToolTip::text(), c.tip);
  }
  for (QToolButton* quiet : {form->AboutButton, form->HelpButton, form->ClearButton}) {
    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), quiet->mapToGlobal(QPoint(1, 1)));
    EXPECT_TRUE(QCoreApplication::sendEvent(quiet, &tip));  // swallowed
    // The tip in view (if any) is still the last button's, not this one's caption.
    EXPECT_EQ(QToolTip::text(), "Remove (Del)") << quiet->text().toStdString();
  }
  QToolTip::hideText();
  EXPECT_EQ(form->RemoveGroupAction->shortcut(), QKeySequence(Qt::Key_Delete));
  EXPECT_TRUE(form->GroupListMenu->actions().contains(form->RemoveGroupAction));
}

// On a volume that cannot share data, Clone and "Clone all" are disabled and their tips say
// why; a selection that cannot be cloned (nothing, or every file) gives no such reason.
TEST(WindowKeys, DisabledCloneSaysWhy) {
  TempDir dir;
  auto form = SearchedForm(dir);
  ASSERT_EQ(form->EqualFiles().Count(), 2);
  if (actions::CloneSupport(dir / "a/x") == 0)
    GTEST_SKIP() << "the test folder's volume shares data";
  form->SelectEqualRows({false, true});
  EXPECT_FALSE(form->CloneAction->isEnabled());
  EXPECT_FALSE(form->CloneAllAction->isEnabled());
  EXPECT_TRUE(form->DeleteAllAction->isEnabled());
  EXPECT_EQ(form->CloneButton->toolTip(),
            "Clone (Ctrl+Shift+Del): not a copy-on-write file system");
  EXPECT_EQ(form->CloneAllAction->toolTip(), "Clone all: not a copy-on-write file system");
}

}  // namespace
}  // namespace tspot::test
