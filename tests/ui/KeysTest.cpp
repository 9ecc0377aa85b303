// Shortcut keys of the actions reach them while the window is active, but a text box keeps
// the editing keys it uses itself: Del in the directory box deletes a character, not files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include "actions/ActionHost.h"
#include "tests/ui/FormFixture.h"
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

}  // namespace
}  // namespace tspot::test
