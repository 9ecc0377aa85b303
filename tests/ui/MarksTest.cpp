// Marks in the window: the check boxes of the equal-files list, Space, the Mark menu's rules
// and the status-bar label; a run on the marked files; the lists, the summary and the
// reclaimable figure after it and after its undo; and Undo offered only where it can do
// something.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <cstdlib>

#include "tests/ui/FormFixture.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"

namespace tspot::test {
namespace {

using actions::Answer;
using actions::Buttons;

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

// Three groups under "t/": one (3 files), two (2), three (2); and the window on it, with boxes
// answered Yes and kept.
struct Marked {
  TempDir t;
  StateHome state{t / "state"};
  std::unique_ptr<ui::MainWindow> form;
  std::vector<QString> boxes;
  Marked() {
    t.write("t/a/one", "first group");
    t.write("t/b/one", "first group");
    t.write("t/c/one", "first group");
    t.write("t/a/two", "second group!");
    t.write("t/b/two", "second group!");
    t.write("t/a/three", "third");
    t.write("t/b/three", "third");
    form = MakeForm(t);
    form->AskUser = [this](const QString&, const QString& text, Buttons b) {
      boxes.push_back(text);
      return b == Buttons::Ok ? Answer::Ok : Answer::Yes;
    };
    form->UseTrashCheck->setChecked(false);
    form->Host().SetDirectoryHistory({t / "t"});
    RunSearch(*form);
  }
  int Entry(const std::string& rel) const {
    const auto& list = form->Result().FileRecords;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].Path() == t / rel) return static_cast<int>(i);
    return -1;
  }
};

TEST(WindowMarks, CheckBoxesSpaceRulesAndTheLabel) {
  Marked m;
  ui::MainWindow& form = *m.form;
  ASSERT_EQ(form.Result().GroupsRecorded, 3);
  EXPECT_FALSE(form.MarkedLabel->isVisible());
  ASSERT_GT(form.EqualFiles().rowCount(), 1);

  // The check box of the first row marks its file.
  const QModelIndex first = form.EqualFiles().index(0, 0);
  EXPECT_TRUE(form.EqualFiles().flags(first) & Qt::ItemIsUserCheckable);
  EXPECT_EQ(form.EqualFiles().data(first, Qt::CheckStateRole).toInt(), Qt::Unchecked);
  ASSERT_TRUE(form.EqualFiles().setData(first, Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(form.Marked().IsMarked(form.EqualFiles().IndexOf(0)));
  // The other copies of the group stay: the file's bytes are freed.
  const int64_t size =
      form.Result().FileRecords[static_cast<size_t>(form.EqualFiles().IndexOf(0))].Size;
  EXPECT_EQ(form.MarkedLabel->text().toStdString(),
            "Marked: 1 files, " + std::to_string(size) + " bytes");
  EXPECT_FALSE(form.MarkedLabel->isHidden());

  // Space turns over the marks of the selected rows.
  form.EqualFilesView->selectionModel()->select(
      first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  form.ToggleMarksAction->trigger();
  EXPECT_TRUE(form.Marked().Empty());
  EXPECT_TRUE(form.MarkedLabel->isHidden());

  form.MarkAllButKeptAction->trigger();
  EXPECT_EQ(form.Marked().Size(), 4);
  EXPECT_EQ(form.MarkedLabel->text(), "Marked: 4 files, 40 bytes");
  form.ClearMarksAction->trigger();
  EXPECT_TRUE(form.Marked().Empty());

  form.AskText = [](const QString&, const QString&) { return std::optional<QString>("thr*"); };
  form.MarkMatchingAction->trigger();
  EXPECT_EQ(form.Marked().Size(), 2);
  // Invert: "three" wholly marked turns to none; "one" and "two" held none and stay so.
  m.boxes.clear();
  form.InvertMarksAction->trigger();
  EXPECT_TRUE(form.Marked().Empty());
  ASSERT_EQ(m.boxes.size(), 1u);
  EXPECT_TRUE(m.boxes[0].startsWith("2 group")) << m.boxes[0].toStdString();

  form.ChooseFolder = [&](const QString&, const std::string&) {
    return std::optional<std::string>(m.t / "t/b");
  };
  form.MarkUnderFolderAction->trigger();
  EXPECT_EQ(form.Marked().Size(), 3);
}

TEST(WindowMarks, ARunOnTheMarkedFilesAndItsUndoAreFollowedByTheLists) {
  Marked m;
  ui::MainWindow& form = *m.form;
  ASSERT_EQ(form.Groups().rowCount(), 3);
  const QString summaryBefore = form.SummaryLine->text();
  EXPECT_TRUE(summaryBefore.startsWith("3 groups, 7 files")) << summaryBefore.toStdString();
  EXPECT_EQ(form.ReclaimableField->text(), "Reclaimable: 40 bytes");
  form.Marked().Set(m.Entry("t/b/one"), true);
  form.Marked().Set(m.Entry("t/c/one"), true);
  form.Marked().Set(m.Entry("t/b/three"), true);
  form.MarksChanged();
  form.ChooseFolder = [&](const QString&, const std::string&) {
    return std::optional<std::string>(m.t / "away");
  };
  m.boxes.clear();
  form.MoveMarkedAction->trigger();
  WaitForAction(form);
  ASSERT_EQ(m.boxes.size(), 2u);
  EXPECT_EQ(m.boxes[0].toStdString(), "Move 3 marked files (27 bytes) to\n" + m.t / "away" + "?");
  EXPECT_TRUE(m.boxes[1].startsWith("3 files done.")) << m.boxes[1].toStdString();
  EXPECT_EQ(ReadFile(m.t / "away/b/one"), "first group");
  EXPECT_EQ(ReadFile(m.t / "away/c/one"), "first group");

  // "one" and "three" have one file left: only "two" stays listed, and the figures follow.
  EXPECT_EQ(form.Groups().rowCount(), 1);
  EXPECT_EQ(form.Result().GroupsRecorded, 1);
  EXPECT_TRUE(form.SummaryLine->text().startsWith("1 groups, 2 files"))
      << form.SummaryLine->text().toStdString();
  EXPECT_EQ(form.ReclaimableField->text(), "Reclaimable: 13 bytes");
  EXPECT_TRUE(form.Marked().Empty());
  for (const ui::MainWindow::EqualRow& r : form.EqualFileRows())
    EXPECT_NE(form.Result().FileRecords[static_cast<size_t>(r.index)].Path(), m.t / "t/b/one");

  // Undo: the files come back to their groups.
  EXPECT_TRUE(form.UndoAction->isEnabled());
  EXPECT_TRUE(form.UndoButton->isEnabled());
  EXPECT_TRUE(form.UndoAction->text().contains("Marked: move"))
      << form.UndoAction->text().toStdString();
  EXPECT_EQ(form.UndoAction->shortcut(), QKeySequence(QKeySequence::Undo));
  EXPECT_TRUE(form.EditMenu->actions().contains(form.UndoAction));
  form.UndoAction->trigger();
  EXPECT_EQ(ReadFile(m.t / "t/b/one"), "first group");
  EXPECT_EQ(form.Groups().rowCount(), 3);
  EXPECT_EQ(form.Result().GroupsRecorded, 3);
  EXPECT_EQ(form.SummaryLine->text(), summaryBefore);
  EXPECT_EQ(form.ReclaimableField->text(), "Reclaimable: 40 bytes");
  EXPECT_FALSE(form.UndoAction->isEnabled());
}

TEST(WindowMarks, ADeletionRemovesRowsAndUndoIsNotOfferedWhereItCouldDoNothing) {
  Marked m;
  ui::MainWindow& form = *m.form;
  EXPECT_FALSE(form.UndoAction->isEnabled());
  // A marked run that changes nothing (the whole group marked) journals no run.
  form.Marked().Set(m.Entry("t/a/two"), true);
  form.Marked().Set(m.Entry("t/b/two"), true);
  form.MarksChanged();
  form.DeleteMarkedAction->trigger();
  WaitForAction(form);
  EXPECT_TRUE(m.boxes.back().contains("nothing would be kept")) << m.boxes.back().toStdString();
  EXPECT_FALSE(form.UndoAction->isEnabled());
  EXPECT_EQ(form.Groups().rowCount(), 3);

  // Deleted for good: nothing an undo could bring back.
  form.ClearMarksAction->trigger();
  form.Marked().Set(m.Entry("t/b/two"), true);
  form.MarksChanged();
  form.DeleteMarkedAction->trigger();
  WaitForAction(form);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(m.t / "t/b/two")));
  EXPECT_EQ(form.Groups().rowCount(), 2);
  EXPECT_TRUE(form.SummaryLine->text().startsWith("2 groups, 5 files"))
      << form.SummaryLine->text().toStdString();
  EXPECT_FALSE(form.UndoAction->isEnabled());
  EXPECT_FALSE(form.UndoButton->isEnabled());
}

}  // namespace
}  // namespace tspot::test
