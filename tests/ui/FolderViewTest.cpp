// The "Folders" view of the window: opened from the Edit menu after a search, it lists the
// groups of equal folders and the contained ones; its trash button proves the folder first.
#include "ui/FolderView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include "tests/ui/FormFixture.h"

namespace {

using tspot::test::MakeForm;
using tspot::test::TempDir;
using tspot::test::WaitForSearch;

// Looks the action up by its text, mnemonic "&" included, so renaming the menu entry makes this
// return null.
QAction* FoldersAction(tspot::ui::MainWindow& form) {
  for (QAction* a : form.EditMenu->actions())
    if (a->text() == "&Folders...") return a;
  return nullptr;
}

TEST(WindowFolders, ListsEqualAndContainedFoldersAndProvesBeforeTrash) {
  TempDir dir;
  for (const char* d : {"tree/A", "tree/B"}) {
    dir.write(std::string(d) + "/one.txt", "first file");
    dir.write(std::string(d) + "/sub/two.txt", "second file, longer");
  }
  // D holds the same two contents as A and B, but under other names and without the subfolder.
  // That makes it contained in them without being equal to them.
  dir.write("tree/D/a.txt", "first file");
  dir.write("tree/D/b.txt", "second file, longer");
  auto form = MakeForm(dir);
  form->DirectoryBox->setEditText(QString::fromStdString(dir / "tree"));
  form->SearchAction->trigger();
  // The folder list is built from the search result, so the view is opened only after the search
  // has ended.
  WaitForSearch(*form);

  QAction* open = FoldersAction(*form);
  ASSERT_NE(open, nullptr);
  open->trigger();
  auto* view = form->findChild<tspot::ui::FolderView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->windowTitle(), "Folders");
  QTreeWidget* tree = view->Tree;
  // One item is the group of A and B, the other the heading over the contained folders.
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* group = tree->topLevelItem(0);
  ASSERT_EQ(group->childCount(), 2);
  // The view writes folders with a trailing "/", so the expected paths carry one too.
  const QString root = QString::fromStdString(dir / "tree/");
  EXPECT_EQ(group->child(0)->text(0), root + "A/");
  EXPECT_EQ(group->child(1)->text(0), root + "B/");
  EXPECT_EQ(group->child(0)->text(1), "2");
  QTreeWidgetItem* contained = tree->topLevelItem(1);
  EXPECT_EQ(contained->text(0), "Contained in other folders");
  ASSERT_EQ(contained->childCount(), 1);
  EXPECT_EQ(contained->child(0)->text(0), root + "D/");
  // A and B both hold everything D has; the row names A.
  EXPECT_EQ(contained->child(0)->text(3), root + "A/");
  EXPECT_TRUE(view->SummaryLabel->text().startsWith("1 group of equal folders, 2 folders"));

  // Only a folder of a group can go; a change since the search refuses it, and says why.
  EXPECT_FALSE(view->TrashButton->isEnabled());
  contained->child(0)->setSelected(true);
  EXPECT_FALSE(view->TrashButton->isEnabled());
  // Without this, D would stay selected next to A and the button would be judged on both rows.
  tree->clearSelection();
  group->child(0)->setSelected(true);
  ASSERT_TRUE(view->TrashButton->isEnabled());
  // Written after the search, so the catalogue does not know this file and the proof has to find
  // it on disk.
  dir.write("tree/A/added.txt", "new");
  QStringList told;
  // Yes confirms the move, and Ok closes the message that follows. Both texts are kept in order:
  // first the question, then the reason for the refusal.
  form->AskUser = [&](const QString&, const QString& text, tspot::actions::Buttons b) {
    told << text;
    return b == tspot::actions::Buttons::Ok ? tspot::actions::Answer::Ok
                                            : tspot::actions::Answer::Yes;
  };
  view->TrashButton->click();
  ASSERT_EQ(told.size(), 2);
  EXPECT_TRUE(told[0].startsWith("Move the folder\n" + root + "A/"));
  EXPECT_TRUE(told[1].contains("added.txt was not found by the search")) << told[1].toStdString();
  // After the refusal the folder is still on disk and its row still in the group.
  EXPECT_EQ(tspot::test::ReadFile(dir / "tree/A/one.txt"), "first file");
  EXPECT_EQ(group->childCount(), 2);
}

}  // namespace
