// The search-scope options of the "Options" drop-down, and results saved and opened through
// the File menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <fstream>

#include "tests/ui/FormFixture.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"

namespace tspot::test {
namespace {

using ui::MainWindow;

// The option controls reach the search's options, are saved with the settings, and a size
// that is no size stops the search with a message.
TEST(ResultFiles, OptionControlsReachTheSearch) {
  TempDir dir;
  {
    auto form = MakeForm(dir);
    EXPECT_EQ(form->OptionsButton->text(), "&Options");
    form->IncludeHiddenCheck->setChecked(true);
    form->AcrossRootsCheck->setChecked(true);
    form->MinSizeEdit->setText("10k");
    form->MaxSizeEdit->setText(" 2G ");
    form->ExcludeEdit->setText(" node_modules ;; /a/b* ;");
    EXPECT_EQ(form->OptionsButton->text(), "&Options (5)");
    const engine::SearchOptions o = form->Host().Options();
    EXPECT_TRUE(o.IncludeHidden && o.AcrossRoots);
    EXPECT_EQ(o.MinSize, 10240);
    EXPECT_EQ(o.MaxSize, int64_t{2} << 30);
    EXPECT_EQ(o.ExcludeFolders, (std::vector<std::string>{"node_modules", "/a/b*"}));
    EXPECT_EQ(form->Host().SizeProblem(), "");
  }
  auto form = MakeForm(dir);  // the settings the first one saved
  EXPECT_TRUE(form->IncludeHiddenCheck->isChecked() && form->AcrossRootsCheck->isChecked());
  EXPECT_EQ(form->MinSizeEdit->text(), "10k");
  EXPECT_EQ(form->ExcludeEdit->text(), " node_modules ;; /a/b* ;");

  std::vector<QString> told;
  form->AskUser = [&](const QString&, const QString& text, actions::Buttons) {
    told.push_back(text);
    return actions::Answer::Ok;
  };
  dir.write("a/x", "same");
  dir.write("a/y", "same");
  form->DirectoryBox->setEditText(QString::fromStdString(dir / "a"));
  for (const auto& [min, max, message] :
       {std::tuple{"5 apples", "", "Min size \"5 apples\" is no size"},
        std::tuple{"2k", "1k", "Min size is larger than Max size"}}) {
    form->MinSizeEdit->setText(min);
    form->MaxSizeEdit->setText(max);
    told.clear();
    form->SearchAction->trigger();
    EXPECT_FALSE(form->Searching());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].startsWith(message)) << told[0].toStdString();
  }
  form->MinSizeEdit->clear();
  form->MaxSizeEdit->setText("3");  // the files hold 4 bytes
  form->AcrossRootsCheck->setChecked(false);
  RunSearch(*form);
  EXPECT_EQ(form->Result().TotalEntries, 0);
  form->MaxSizeEdit->clear();
  RunSearch(*form);
  EXPECT_EQ(form->Result().GroupsRecorded, 1);
}

// Save results, then Open results: the same groups, shown as a search that just ended, and a
// file that is not a saved result refused with a message.
TEST(ResultFiles, SaveThenOpen) {
  TempDir dir;
  dir.write("a/one", "first");
  dir.write("b/one", "first");
  dir.write("a/two", "second!");
  dir.write("b/two", "second!");
  auto form = MakeForm(dir);
  std::vector<QString> told;
  form->AskUser = [&](const QString&, const QString& text, actions::Buttons) {
    told.push_back(text);
    return actions::Answer::Ok;
  };
  const std::string file = dir / "saved.json";
  form->ChooseResultFile = [&](const QString&, bool) { return std::optional<std::string>(file); };
  // Open, Save, a separator, Compare with a reference folder, a separator, Quit
  EXPECT_EQ(form->FileMenu->actions().size(), 6);
  EXPECT_EQ(form->FileMenu->actions()[3], form->CompareAction);
  EXPECT_EQ(form->SaveResultsAction->text(), "&Save results...");
  EXPECT_EQ(form->OpenResultsAction->text(), "&Open results...");
  EXPECT_EQ(form->SaveResultsAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(form->OpenResultsAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));

  form->SaveResultsAction->trigger();  // nothing to save yet
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "There are no groups of equal files to save.");

  form->DirectoryBox->setEditText(QString::fromStdString(dir / "a;" + dir / "b"));
  form->MinSizeEdit->setText("6");
  RunSearch(*form);
  ASSERT_EQ(form->Result().GroupsRecorded, 1);
  const QString summary = form->SummaryLine->text();
  form->SaveResultsAction->trigger();
  ASSERT_EQ(told.size(), 1u);

  form->DirectoryChange();
  form->DirectoryBox->setEditText(QString());
  form->MinSizeEdit->clear();
  ASSERT_EQ(form->Groups().Count(), 0);
  form->OpenResultsAction->trigger();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(form->Groups().Count(), 1);
  EXPECT_EQ(form->SummaryLine->text(), summary);
  EXPECT_EQ(form->DirectoryBox->currentText().toStdString(), dir / "a;" + dir / "b");
  EXPECT_EQ(form->ResultOptions().MinSize, 6);
  // The first group is listed, its files read again.
  ASSERT_EQ(form->EqualFileRows().size(), 2u);
  std::vector<std::string> paths;
  for (const MainWindow::EqualRow& row : form->EqualFileRows())
    paths.push_back(form->Result().FileRecords[static_cast<size_t>(row.index)].Path());
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{dir / "a/two", dir / "b/two"}));

  // An earlier version's report without what acting on it needs (each file's kind).
  std::ofstream(dir / "other.json")
      << "{\"groups\": [{\"size\": 1, \"files\": [{\"path\": \"/x\"}]}], \"summary\": {}}";
  EXPECT_FALSE(form->OpenResults(dir / "other.json"));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[1].startsWith("The results could not be opened:\n" +
                                 QString::fromStdString(dir / "other.json") +
                                 ": it was written by an earlier version"))
      << told[1].toStdString();
  EXPECT_EQ(form->Groups().Count(), 1);  // what was shown stays
}

}  // namespace
}  // namespace tspot::test
