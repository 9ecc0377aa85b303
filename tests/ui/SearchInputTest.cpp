// The search inputs as a keyboard and mouse user meets them: Enter in the directory or mask box
// starts the search, the completer never proposes the text already typed, and a click outside
// its list reaches the control clicked.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "tests/ui/FormFixture.h"
#include "ui/DirCompleter.h"

namespace tspot::test {
namespace {

using ui::MainWindow;

void Idle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

TEST(SearchInput, EnterInTheDirectoryOrMaskBoxStartsTheSearch) {
  TempDir dir;
  dir.write("a/one.txt", "same");
  dir.write("a/two.txt", "same");
  dir.write("a/three.bin", "same");
  auto form = MakeForm(dir);
  form->DirectoryBox->setEditText(QString::fromStdString(dir / "a"));
  QTest::keyClick(form->DirectoryBox->lineEdit(), Qt::Key_Return);
  Idle();
  WaitForSearch(*form);
  EXPECT_EQ(form->Result().TotalEntries, 3);
  EXPECT_EQ(form->Result().GroupsRecorded, 1);

  form->MaskBox->setEditText(QStringLiteral("*.txt"));
  QTest::keyClick(form->MaskBox->lineEdit(), Qt::Key_Enter);
  Idle();
  WaitForSearch(*form);
  EXPECT_EQ(form->Result().TotalEntries, 2);
  EXPECT_EQ(form->Host().MaskHistory(), std::vector<std::string>{"*.txt"});
}

// Waits until the completer's list is shown (the folder is read on the model's own thread).
bool WaitForProposals(ui::DirCompleter& completer) {
  for (int i = 0; i < 200 && !completer.popup()->isVisible(); ++i) QTest::qWait(25);
  return completer.popup()->isVisible();
}

TEST(SearchInput, CompleterLeavesTheTypedTextAloneAndClicksGoThrough) {
  TempDir dir;
  dir.mkdir("albums");
  dir.write("photos/a.jpg", "same");
  dir.write("photos/b.jpg", "same");
  dir.mkdir("photos2");
  auto form = MakeForm(dir);
  form->show();
  QApplication::setActiveWindow(form.get());
  QLineEdit* edit = form->DirectoryBox->lineEdit();
  edit->setFocus();
  auto* completer = dynamic_cast<ui::DirCompleter*>(edit->completer());
  ASSERT_NE(completer, nullptr);
  const QString base = QString::fromStdString(dir.path());

  // Part of a name: the list proposes the whole name.
  QTest::keyClicks(edit, base + "/alb");
  ASSERT_TRUE(WaitForProposals(*completer));
  // The rest of the name typed: the only proposal is the text itself, and no list is shown.
  QTest::keyClicks(edit, QStringLiteral("ums"));
  Idle();
  EXPECT_EQ(edit->text(), base + "/albums");
  EXPECT_TRUE(completer->OnlyEchoes());
  EXPECT_FALSE(completer->popup()->isVisible());

  // With a list open ("photos" also proposes "photos2"), the first click on Search closes it
  // and searches.
  edit->clear();
  QTest::keyClicks(edit, base + "/photos");
  ASSERT_TRUE(WaitForProposals(*completer));
  QTest::mouseClick(form->SearchButton, Qt::LeftButton);
  Idle();
  WaitForSearch(*form);
  EXPECT_FALSE(completer->popup()->isVisible());
  EXPECT_EQ(form->Result().GroupsRecorded, 1);
}

}  // namespace
}  // namespace tspot::test
