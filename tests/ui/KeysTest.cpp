// Shortcut keys of the actions reach them while the window is active, but a text box keeps
// the editing keys it uses itself: Del in the directory box deletes a character, not files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "tests/ui/FormFixture.h"

namespace tspot::test {
namespace {

TEST(WindowKeys, ShortcutsAndTextBoxes) {
  TempDir dir;
  auto form = MakeForm(dir);
  form->show();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QWidget* directoryEdit = form->Directory->lineEdit();
  QWidget* mainList = form->MainList;
  QWidget* logList = form->LogList;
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
      {"Shift+Del in the directory box", directoryEdit, form->Symblink, Qt::Key_Delete,
       Qt::ShiftModifier, false},
      {"Del in the equal-files list", mainList, form->DeleteAction, Qt::Key_Delete, Qt::NoModifier,
       true},
      {"Ctrl+Del in the equal-files list", mainList, form->HardlinkAction, Qt::Key_Delete,
       Qt::ControlModifier, true},
      {"PgDn in the group list", logList, form->NextLogAction, Qt::Key_PageDown, Qt::NoModifier,
       true},
      {"PgUp in the group list", logList, form->PrevLogAction, Qt::Key_PageUp, Qt::NoModifier,
       true},
      {"F5 in the group list", logList, form->OpenLogAction, Qt::Key_F5, Qt::NoModifier, true},
      {"Esc in the group list", logList, form->CancelAction1, Qt::Key_Escape, Qt::NoModifier, true},
  };
  for (const Case& c : cases) {
    c.action->setEnabled(true);
    c.focus->setFocus();
    QSignalSpy spy(c.action, &QAction::triggered);
    QTest::keyClick(c.focus, c.key, c.mods);
    EXPECT_EQ(spy.count(), c.fires ? 1 : 0) << c.name;
  }
}

}  // namespace
}  // namespace tspot::test
