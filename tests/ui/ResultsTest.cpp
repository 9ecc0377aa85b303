// What the window tells about a search beyond its groups: the phase and time left in the status
// bar while comparing, the space that deleting the copies would really free, and the keep
// folders and keep rule that decide which files the actions keep.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <QTimer>

#include "actions/ActionHost.h"
#include "engine/KeepPolicy.h"
#include "engine/Search.h"
#include "platform/FileSystem.h"
#include "tests/ui/FormFixture.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"

namespace tspot::test {
namespace {

using ui::MainWindow;

TEST(WindowResults, ProgressTellsTheComparisonAndEndsWithTheSearch) {
  TempDir dir;
  // 32 equal files of 2 MiB: read to their ends, long enough for the event pump to show it.
  const std::string block(2 << 20, 'x');
  for (int i = 0; i < 32; ++i) dir.write("big/" + std::to_string(i), block);
  auto form = MakeForm(dir);
  form->show();
  QStringList seen;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (form->ProgressLabel->isVisible() && !seen.contains(form->ProgressLabel->text()))
      seen << form->ProgressLabel->text();
  });
  watch.start(0);
  form->DirectoryBox->setEditText(QString::fromStdString(dir / "big"));
  form->SearchAction->trigger();
  WaitForSearch(*form);
  watch.stop();
  ASSERT_EQ(form->Result().GroupsRecorded, 1);
  bool comparing = false;
  for (const QString& text : seen)
    if (text.startsWith("Comparing: ") && text.contains(" of 64 MiB")) comparing = true;
  EXPECT_TRUE(comparing) << seen.join(" | ").toStdString();
  EXPECT_FALSE(form->ProgressLabel->isVisible());
  EXPECT_FALSE(form->ProgressBar->isVisible());
}

TEST(WindowResults, ReclaimableLeavesOutHardLinksOfTheKeptFile) {
  TempDir dir;
  dir.write("g/a", "0123456789");
  ASSERT_EQ(::link((dir / "g/a").c_str(), (dir / "g/b").c_str()), 0);
  dir.write("g/c", "0123456789");
  dir.write("g/d", "0123456789");
  auto form = MakeForm(dir);
  form->DirectoryBox->setEditText(QString::fromStdString(dir / "g"));
  form->SearchAction->trigger();
  WaitForSearch(*form);
  ASSERT_EQ(form->Result().GroupsRecorded, 1);
  // Four names of 10 bytes: the summary adds up 30 further bytes, but b is the kept file
  // itself under another name: only c and d free their 10 bytes each.
  EXPECT_EQ(form->Result().FurtherFilesBytes, 30);
  EXPECT_EQ(form->Result().ReclaimableBytes, 20);
  EXPECT_EQ(form->ReclaimableField->text(), QStringLiteral("Reclaimable: 20 bytes"));

  // A keep folder holding c: c stays too.
  form->KeepFoldersBox->setEditText(QString::fromStdString(dir / "g/c"));
  EXPECT_EQ(form->Result().ReclaimableBytes, 20);  // a file is no folder: nothing below it
  form->KeepFoldersBox->setEditText(QString::fromStdString(dir / "g"));
  EXPECT_EQ(form->Result().ReclaimableBytes, 0);
  form->KeepFoldersBox->setEditText(QString());
  EXPECT_EQ(form->ReclaimableField->text(), QStringLiteral("Reclaimable: 20 bytes"));
}

TEST(WindowResults, KeepFieldAndRuleFeedTheEngine) {
  const std::string cwd = platform::AbsoluteLexical(".");
  struct Case {
    const char* text;
    int rule;
    std::vector<std::string> folders;
    engine::KeepRule expected;
  } cases[] = {
      {"", 0, {}, engine::KeepRule::First},
      {"/backup", 1, {"/backup"}, engine::KeepRule::Oldest},
      {"/backup/;/archive 2023", 2, {"/backup/", "/archive 2023"}, engine::KeepRule::Newest},
      {";;/a/../b;", 3, {"/b"}, engine::KeepRule::ShortestPath},
      {"rel", 4, {cwd + (cwd.back() == '/' ? "" : "/") + "rel"}, engine::KeepRule::LongestPath},
  };
  TempDir dir;
  auto form = MakeForm(dir);
  for (const Case& c : cases) {
    form->KeepFoldersBox->setEditText(QString::fromUtf8(c.text));
    form->KeepRule->setCurrentIndex(c.rule);
    EXPECT_EQ(form->Result().Keep.keepFolders, c.folders) << c.text;
    EXPECT_EQ(form->Result().Keep.rule, c.expected) << c.text;
  }
}

TEST(WindowResults, KeepFolderGuidesThePreSelectionAndIsSaved) {
  TempDir dir;
  dir.write("keep/photo.jpg", "same bytes");
  dir.write("other/photo.jpg", "same bytes");
  dir.write("zz/photo.jpg", "same bytes");
  {
    auto form = MakeForm(dir);
    form->KeepFoldersBox->setEditText(QString::fromStdString(dir / "keep"));
    form->KeepRule->setCurrentIndex(static_cast<int>(engine::KeepRule::LongestPath));
    form->DirectoryBox->setEditText(QString::fromStdString(dir.path()));
    form->SearchAction->trigger();
    WaitForSearch(*form);
    ASSERT_EQ(form->Result().GroupsRecorded, 1);
    // Every row selected but the one under the keep folder.
    for (const MainWindow::EqualRow& r : form->EqualFileRows()) {
      const std::string& path = form->Result().FileRecords[static_cast<size_t>(r.index)].Path();
      EXPECT_EQ(r.selected, path != dir / "keep/photo.jpg") << path;
    }
    EXPECT_EQ(form->KeepFoldersBox->itemText(0), QString::fromStdString(dir / "keep"));
  }
  auto form = MakeForm(dir);
  EXPECT_EQ(form->KeepFoldersBox->currentText(), QString::fromStdString(dir / "keep"));
  EXPECT_EQ(form->KeepFoldersBox->count(), 1);
  EXPECT_EQ(form->KeepRule->currentIndex(), static_cast<int>(engine::KeepRule::LongestPath));
  EXPECT_EQ(form->Result().Keep.keepFolders, std::vector<std::string>{dir / "keep"});
}

// The window's keep folder goes by identity too: named through a symbolic link, it guides the
// pre-selection of the files the search lists by their real path. One that does not exist is
// named under the field, and neither a search nor an action starts with it.
TEST(WindowResults, KeepFoldersAreKnownByIdentityAndAMissingOneStopsSearchAndAction) {
  TempDir dir;
  dir.write("real/keep/photo.jpg", "same bytes");
  dir.write("real/a-other/photo.jpg", "same bytes");  // listed first
  ASSERT_EQ(::symlink("real/keep", (dir / "kl").c_str()), 0);
  auto form = MakeForm(dir);
  std::vector<QString> told;
  form->AskUser = [&](const QString&, const QString& text, actions::Buttons) {
    told.push_back(text);
    return actions::Answer::Ok;
  };
  form->UseTrashCheck->setChecked(false);
  form->KeepFoldersBox->setEditText(QString::fromStdString(dir / "kl"));
  EXPECT_TRUE(form->KeepProblem().isEmpty());
  form->DirectoryBox->setEditText(QString::fromStdString(dir / "real"));
  form->SearchAction->trigger();
  WaitForSearch(*form);
  ASSERT_EQ(form->Result().GroupsRecorded, 1);
  for (const MainWindow::EqualRow& r : form->EqualFileRows()) {
    const std::string& path = form->Result().FileRecords[static_cast<size_t>(r.index)].Path();
    EXPECT_EQ(r.selected, path == dir / "real/a-other/photo.jpg") << path;
  }
  EXPECT_EQ(form->Result().ReclaimableBytes, 10);
  EXPECT_TRUE(told.empty());

  // A keep folder that is not there: said at once, and told when an action or a search starts.
  const QString missing = QString::fromStdString(dir / "gone");
  form->KeepFoldersBox->setEditText(missing);
  EXPECT_TRUE(form->KeepProblem().contains(missing)) << form->KeepProblem().toStdString();
  form->DeleteAction->trigger();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].contains(missing)) << told[0].toStdString();
  EXPECT_EQ(ReadFile(dir / "real/a-other/photo.jpg"), "same bytes");
  dir.write("real/third/photo.jpg", "same bytes");
  form->SearchAction->trigger();
  WaitForSearch(*form);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[1].contains(missing)) << told[1].toStdString();
  EXPECT_EQ(form->Result().FileRecords.size(), 2u);  // the earlier result stands: no search ran
}

// Two groups (three-byte and four-byte files), searched at once.
std::unique_ptr<MainWindow> SearchTwoGroups(const TempDir& dir) {
  dir.write("a/x1", "one");
  dir.write("b/x1", "one");
  dir.write("a/y2", "two!");
  dir.write("b/y2", "two!");
  auto form = MakeForm(dir);
  form->Host().SetDirectoryHistory({dir.path()});
  RunSearch(*form);
  return form;
}

TEST(WindowResults, AfterAnActionThePanelShowsTheRowSelectedNow) {
  TempDir dir;
  auto form = SearchTwoGroups(dir);
  ASSERT_EQ(form->Groups().Count(), 2);
  form->AskUser = [](const QString&, const QString&, actions::Buttons) {
    return actions::Answer::Ok;
  };
  form->UseTrashCheck->setChecked(false);
  form->AutoAdvanceCheck->setChecked(true);
  form->DeleteAction->trigger();  // b/x1; the next group is listed with b/y2 selected
  // The group of x1, left with one file, has left the group list.
  ASSERT_EQ(form->SelectedGroupRow(), 0);
  ASSERT_EQ(form->FirstSelectedEqualRow(), 1);
  EXPECT_TRUE(form->FileInfoText->toPlainText().startsWith(QString::fromStdString(dir / "b/y2")))
      << form->FileInfoText->toPlainText().toStdString();
}

TEST(WindowResults, AVanishedGroupPassesTheHighlightOn) {
  TempDir dir;
  auto form = SearchTwoGroups(dir);
  ASSERT_EQ(form->Groups().Count(), 2);
  form->SelectGroupRow(1);
  // The first group's files go outside the program; selecting its row lists the next group,
  // and the highlight goes with it.
  ASSERT_EQ(::unlink((dir / "a/x1").c_str()), 0);
  ASSERT_EQ(::unlink((dir / "b/x1").c_str()), 0);
  form->SelectGroupRow(0);
  std::vector<std::string> rows;
  for (const MainWindow::EqualRow& r : form->EqualFileRows())
    rows.push_back(form->Result().FileRecords[static_cast<size_t>(r.index)].Path());
  EXPECT_EQ(rows, std::vector<std::string>({dir / "a/y2", dir / "b/y2"}));
  EXPECT_EQ(form->SelectedGroupRow(), 1);
}

}  // namespace
}  // namespace tspot::test
