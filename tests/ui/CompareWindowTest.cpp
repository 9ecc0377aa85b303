// The compare window: the main window's folders searched against a reference folder, the
// files without a copy listed, copied into the reference folder and deleted once copied.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdlib>

#include "tests/ui/FormFixture.h"
#include "ui/CompareWindow.h"

namespace tspot::test {
namespace {

using actions::Answer;
using actions::Buttons;

// The journal of this test in its own folder, for the life of the windows.
struct StateHome {
  std::string saved;
  bool had;
  explicit StateHome(const std::string& dir) {
    const char* old = std::getenv("XDG_STATE_HOME");
    had = old != nullptr;
    saved = old ? old : "";
    ::setenv("XDG_STATE_HOME", dir.c_str(), 1);
  }
  ~StateHome() {
    if (had)
      ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
  }
};

QStringList Rows(const QTreeWidget& list) {
  QStringList rows;
  for (int r = 0; r < list.topLevelItemCount(); ++r) rows << list.topLevelItem(r)->text(0);
  return rows;
}

TEST(CompareWindow, ListsCopiesAndDeletesWhatIsCopied) {
  TempDir t;
  StateHome state(t / "state");
  t.write("ref/kept/renamed.txt", "present bytes");
  t.write("root/present.txt", "present bytes");
  t.write("root/sub/new.txt", "new bytes");
  t.write("root/other.txt", "other bytes, longer");
  auto form = MakeForm(t);
  std::vector<QString> told;
  form->AskUser = [&](const QString&, const QString& text, Buttons b) {
    told.push_back(text);
    return b == Buttons::Ok ? Answer::Ok : Answer::Yes;
  };
  form->DirectoryBox->setEditText(QString::fromStdString(t / "root"));
  ASSERT_NE(form->CompareAction, nullptr);
  form->CompareAction->trigger();
  ui::CompareWindow* w = form->findChild<ui::CompareWindow*>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Compare with a reference folder");

  // Without a reference folder nothing starts.
  w->CompareButton->click();
  EXPECT_FALSE(w->Comparing());
  ASSERT_EQ(told.size(), 1u);

  w->ReferenceEdit->setText(QString::fromStdString(t / "ref"));
  w->CompareButton->click();
  w->WaitForCompare();
  EXPECT_EQ(Rows(*w->MissingList), (QStringList{QString::fromStdString(t / "root/other.txt"),
                                                QString::fromStdString(t / "root/sub/new.txt")}));
  EXPECT_EQ(w->SummaryLine->text(),
            QString::fromStdString("2 of 3 files under " + t / "root" + " have no copy under " +
                                   t / "ref" + ", 28 bytes"));

  // Delete before any copy: refused, the file stays.
  w->MissingList->clearSelection();  // the first row is current, and selected
  w->MissingList->topLevelItem(1)->setSelected(true);
  w->DeleteButton->click();
  EXPECT_EQ(Rows(*w->MissingList).size(), 2);
  EXPECT_EQ(ReadFile(t / "root/sub/new.txt"), "new bytes");
  EXPECT_NE(told.back().indexOf("has no copy at"), -1) << told.back().toStdString();

  // Copied at its relative path: it leaves the list; then it can be deleted.
  w->CopyIntoButton->click();
  EXPECT_EQ(ReadFile(t / "ref/sub/new.txt"), "new bytes");
  EXPECT_EQ(Rows(*w->MissingList), (QStringList{QString::fromStdString(t / "root/other.txt")}));
  EXPECT_EQ(w->SummaryLine->text().left(19), "1 of 3 files under ");

  w->CompareButton->click();
  w->WaitForCompare();
  EXPECT_EQ(Rows(*w->MissingList).size(), 1);
  w->TrashCheck->setChecked(false);
  w->MissingList->clearSelection();
  for (int r = 0; r < w->MissingList->topLevelItemCount(); ++r)
    w->MissingList->topLevelItem(r)->setSelected(true);
  // other.txt has no copy: the deletion leaves it.
  w->DeleteButton->click();
  EXPECT_EQ(ReadFile(t / "root/other.txt"), "other bytes, longer");

  // Everything copied: the summary says the folder is contained.
  w->CopyIntoButton->click();
  w->CompareButton->click();
  w->WaitForCompare();
  EXPECT_EQ(w->MissingList->topLevelItemCount(), 0);
  EXPECT_EQ(w->SummaryLine->text(),
            QString::fromStdString("Every file under " + t / "root" + " has a copy under " +
                                   t / "ref" + " (3 files searched)"));
}

}  // namespace
}  // namespace tspot::test
