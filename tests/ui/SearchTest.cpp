// Searching from the window: the command-line start, closing during a search, the reset on
// a user edit of the directory text, the Current field, hints, and byte-exact path texts.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QEventLoop>
#include <QHelpEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <future>

#include "settings/IniFile.h"
#include "tests/ui/FormFixture.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/PathText.h"

namespace tspot::test {
namespace {

using ui::MainWindow;

void Idle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TEST(WindowSearch, CommandLineSearchesEveryRoot) {
  TempDir dir;
  dir.write("a/one", "1");
  dir.write("a/sub/two", "22");
  dir.write("b c/three", "333");
  auto form = MakeForm(dir);
  form->MaskBox->setEditText("*.jpg");
  form->StartWithRoots({dir / "a", dir / "b c"});
  EXPECT_EQ(form->Result().TotalEntries, 0);  // not before the first idle moment
  Idle();
  WaitForSearch(*form);
  const std::string joined = dir / "a" + ";" + dir / "b c";
  EXPECT_EQ(form->Host().DirectoryText(), joined);
  EXPECT_TRUE(form->MaskBox->currentText().isEmpty());
  EXPECT_EQ(form->Host().DirectoryHistory(), std::vector<std::string>{joined});
  EXPECT_EQ(form->Result().TotalEntries, 3);
  EXPECT_EQ(form->TotalField->text(), "3");
  EXPECT_TRUE(form->SearchAction->isEnabled());
  EXPECT_FALSE(form->CancelSearchAction->isEnabled());
  EXPECT_TRUE(form->DirectoryBox->isEnabled());
  // Only once per run.
  form->StartWithRoots({dir / "a"});
  Idle();
  EXPECT_EQ(form->Host().DirectoryText(), joined);
}

// Two groups and a file of its own; the search lists the first group at once.
TEST(WindowSearch, SearchListsGroupsAndWalksThem) {
  TempDir dir;
  dir.write("a/one", "first");
  dir.write("b/one", "first");
  dir.write("a/two", "second!");
  dir.write("b/two", "second!");
  dir.write("b/two - copy", "second!");
  dir.write("b/single", "alone, by itself");
  auto form = MakeForm(dir);
  form->Host().SetDirectoryHistory({dir.path()});
  RunSearch(*form);
  ASSERT_EQ(form->Groups().Count(), 2);
  EXPECT_EQ(form->SummaryLine->text().toStdString().rfind("2 groups, 5 files, ", 0), 0u)
      << form->SummaryLine->text().toStdString();
  EXPECT_EQ(form->SelectedGroupRow(), 0);
  auto rows = form->EqualFileRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(form->Result().FileRecords[static_cast<size_t>(rows[0].index)].Path(), dir / "a/one");
  EXPECT_FALSE(rows[0].selected);
  EXPECT_TRUE(rows[1].selected);  // no copy-like name: the last row
  EXPECT_TRUE(form->NextGroupAction->isEnabled());
  EXPECT_TRUE(form->DeleteAllAction->isEnabled());

  form->GoToNextGroup();
  EXPECT_EQ(form->SelectedGroupRow(), 1);
  rows = form->EqualFileRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(form->Result().FileRecords[static_cast<size_t>(rows[2].index)].Path(),
            dir / "b/two - copy");
  EXPECT_EQ(std::vector<bool>({rows[0].selected, rows[1].selected, rows[2].selected}),
            std::vector<bool>({false, false, true}));
  form->GoToNextGroup();  // the last group: nothing happens
  EXPECT_EQ(form->SelectedGroupRow(), 1);
  EXPECT_EQ(form->EqualFiles().Count(), 3);
  form->GoToPreviousGroup();
  form->GoToPreviousGroup();  // the first group: nothing happens
  EXPECT_EQ(form->SelectedGroupRow(), 0);
  EXPECT_EQ(form->EqualFiles().Count(), 2);
}

TEST(WindowSearch, NoArgumentsSearchNothing) {
  TempDir dir;
  auto form = MakeForm(dir);
  form->StartWithRoots({});
  Idle();
  EXPECT_TRUE(form->TotalField->text().isEmpty());
  EXPECT_EQ(form->DirectoryBox->count(), 0);
}

TEST(WindowSearch, NonUtf8RootKeepsItsBytes) {
  TempDir dir;
  const std::string odd = dir / "caf\xE9";
  dir.write("caf\xE9/x", "1");
  auto form = MakeForm(dir);
  form->StartWithRoots({odd});
  Idle();
  WaitForSearch(*form);
  EXPECT_EQ(form->Host().DirectoryText(), odd);
  ASSERT_EQ(form->Result().TotalEntries, 1);
  EXPECT_EQ(form->Result().FileRecords[0].Path(), odd + "/x");
}

TEST(WindowSearch, ClosingDuringASearchSavesAndEnds) {
  TempDir dir;
  const int files = 20000;
  for (int i = 0; i < files; ++i)
    dir.write("t/d" + std::to_string(i / 500) + "/f" + std::to_string(i), "x");
  auto form = MakeForm(dir);
  form->show();
  form->Host().SetDirectoryHistory({dir / "t"});
  // Arrives during the first pump of the search, while its own reset runs.
  QTimer::singleShot(0, form.get(), [&] { form->close(); });
  RunSearch(*form);
  EXPECT_FALSE(form->isVisible());
  EXPECT_LT(form->Result().TotalEntries, files);  // the scan stopped early
  EXPECT_TRUE(form->SearchAction->isEnabled());
  form.reset();
  settings::IniFile ini(dir / "tspot.ini");
  EXPECT_EQ(ini.ReadString("Directories", "0", ""), dir / "t");
  EXPECT_EQ(ini.ReadString("Options", "last", ""), dir / "t");
}

// Editing the directory text after a group listing compared files again: the catalogue is
// emptied, and both lists with it.
TEST(WindowSearch, ResetDuringAListingWaitsForIt) {
  TempDir dir;
  const std::string big(48 << 20, 'z');
  const std::string a = dir.write("t/a", big), b = dir.write("t/b", big);
  auto form = MakeForm(dir);
  form->Host().SetDirectoryHistory({dir / "t"});
  RunSearch(*form);
  ASSERT_EQ(form->Groups().Count(), 1);
  form->ClearGroupList();
  form->Groups().Append(1);
  form->FlushDisplay();
  // Changed since the search: the listing reads both files again.
  ::utimes(a.c_str(), nullptr);
  ::utimes(b.c_str(), nullptr);
  QTimer::singleShot(0, form.get(), [&] { form->DirectoryBox->setEditText("/elsewhere"); });
  form->SelectGroupRow(0);
  Idle();
  EXPECT_TRUE(form->Result().FileRecords.empty());
  EXPECT_EQ(form->Groups().Count(), 0);
  EXPECT_EQ(form->EqualFiles().Count(), 0);
}

// The search runs on its worker while the window goes on: a group found is shown and can be
// listed (from its copy) and the list sorted while the worker is held after that group; Cancel
// then ends the search with what it found, and the window ends as after any search.
TEST(WindowSearch, GroupsAreListedAndCancelWorksWhileTheWorkerSearches) {
  TempDir dir;
  for (int i = 0; i < 10; ++i) {
    const std::string body(static_cast<size_t>(i + 1), static_cast<char>('a' + i));
    dir.write("a/f" + std::to_string(i), body);
    dir.write("b/f" + std::to_string(i), body);
  }
  auto form = MakeForm(dir);
  form->Host().SetDirectoryHistory({dir.path()});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  form->SearchGroupHook = [released](size_t group) {
    if (group == 0) released.wait();
  };
  form->StartSearch();
  while (form->Groups().Count() == 0)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

  // The worker holds after the first group: the window is free.
  EXPECT_TRUE(form->Searching());
  EXPECT_FALSE(form->SearchAction->isEnabled());
  EXPECT_TRUE(form->CancelSearchAction->isEnabled());
  EXPECT_FALSE(form->DirectoryBox->isEnabled());
  EXPECT_TRUE(form->Result().FileRecords.empty());  // the catalogue stays the worker's
  EXPECT_EQ(form->SummaryLine->text().toStdString(), "1 groups, 2 files, 1 + 1 = 2 bytes");
  form->SelectGroupRow(0);
  auto rows = form->EqualFileRows();
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_NE(form->Record(rows[0].index), nullptr);
  EXPECT_EQ(form->Record(rows[0].index)->Path(), dir / "a/f0");
  EXPECT_EQ(form->Record(rows[1].index)->Path(), dir / "b/f0");
  EXPECT_FALSE(rows[0].selected);
  EXPECT_TRUE(rows[1].selected);
  form->GroupHeaderClicked(1);  // sorting by path during the search
  EXPECT_EQ(form->Groups().Count(), 1);
  EXPECT_EQ(form->SelectedGroupRow(), 0);

  form->CancelSearchAction->trigger();
  release.set_value();
  WaitForSearch(*form);
  const engine::SearchResult& eng = form->Result();
  EXPECT_TRUE(eng.Cancelled);
  EXPECT_EQ(eng.TotalEntries, 20);
  EXPECT_EQ(eng.GroupsRecorded, 1);  // the cancel came before the next run
  EXPECT_EQ(form->Groups().Count(), 1);
  EXPECT_EQ(form->TotalField->text(), "20");
  // The usual summary, after the word that the result is incomplete.
  EXPECT_EQ(form->SummaryLine->text().toStdString(),
            "Cancelled: 1 groups so far, 1 groups, 2 files, 1 + 1 = 2 bytes");
  EXPECT_TRUE(form->SearchAction->isEnabled());
  EXPECT_FALSE(form->CancelSearchAction->isEnabled());
  EXPECT_TRUE(form->DirectoryBox->isEnabled());
  EXPECT_TRUE(form->MaskBox->isEnabled());
  EXPECT_FALSE(form->ProgressBar->isVisible());
  // The group selected during the search stays listed, now from the result.
  EXPECT_EQ(form->SelectedGroupRow(), 0);
  rows = form->EqualFileRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(eng.FileRecords[static_cast<size_t>(rows[0].index)].Path(), dir / "a/f0");
  EXPECT_EQ(form->CurrentField->text(), "");
}

// A search that finds nothing ends with the fields as they were, the summary empty.
TEST(WindowSearch, EmptySearchEndsClean) {
  TempDir dir;
  dir.write("t/one", "1");
  dir.write("t/two", "22");
  auto form = MakeForm(dir);
  form->Host().SetDirectoryHistory({dir / "t"});
  RunSearch(*form);
  EXPECT_FALSE(form->Result().Cancelled);
  EXPECT_EQ(form->Result().TotalEntries, 2);
  EXPECT_EQ(form->TotalField->text(), "2");
  EXPECT_TRUE(form->SummaryLine->text().isEmpty());
  EXPECT_TRUE(form->ReclaimableField->text().isEmpty());
  EXPECT_TRUE(form->CurrentField->text().isEmpty());
  EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());
  EXPECT_EQ(form->Groups().Count(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(form->SearchAction->isEnabled());
  EXPECT_FALSE(form->CancelSearchAction->isEnabled());
}

TEST(WindowSearch, UserEditRunsTheResetProgramWritesDoNot) {
  TempDir dir;
  auto form = MakeForm(dir);
  engine::SearchResult& eng = form->Result();
  AddEntry(eng, dir.write("a", "x"));
  AddEntry(eng, dir.write("b", "x"));
  form->Groups().Append(1);
  form->EqualFiles().Append(0);
  form->FlushDisplay();
  form->Host().SetDirectoryHistory({"/x", "/y"});  // a program write
  form->DirectoryBox->setCurrentIndex(1);          // picking a history entry is a user's
  EXPECT_EQ(eng.FileRecords.size(), 0u);
  EXPECT_EQ(form->Groups().Count(), 0);
  EXPECT_EQ(form->EqualFiles().Count(), 0);

  AddEntry(eng, dir / "a");
  form->Host().SetDirectoryHistory({"/z"});
  EXPECT_EQ(eng.FileRecords.size(), 1u);
  form->DirectoryBox->lineEdit()->insert("/more");  // typing
  EXPECT_EQ(eng.FileRecords.size(), 0u);
  EXPECT_TRUE(form->CurrentField->text().isEmpty());
  EXPECT_FALSE(form->CancelSearchAction->isEnabled());
}

TEST(WindowSearch, CurrentFieldSetsTheAnchor) {
  TempDir dir;
  auto form = MakeForm(dir);
  form->SetCurrentText("12");
  EXPECT_EQ(form->CurrentEntry, 12);
  form->CurrentEntry = 99;
  form->CompareFirstEdit->setText("4");  // re-reads Current, not CompareFirstMib
  EXPECT_EQ(form->CurrentEntry, 12);
  form->SetCurrentText("");
  EXPECT_EQ(form->CurrentEntry, 0);
  form->FlushDisplay();
  EXPECT_TRUE(form->CurrentField->text().isEmpty());
}

// Hints go to the status bar; a button's tip only names its key (Cancel: Esc), and a button
// without a key has none.
TEST(WindowSearch, HintsGoToTheStatusBarTipsNameKeys) {
  TempDir dir;
  auto form = MakeForm(dir);
  form->show();
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(form->CancelButton, &enter);
  EXPECT_EQ(form->statusBar()->currentMessage(), "Cancel search");
  EXPECT_EQ(form->CancelButton->toolTip(), "Cancel (Esc)");
  QCoreApplication::sendEvent(form->SearchButton, &enter);
  EXPECT_EQ(form->statusBar()->currentMessage(), "Start searching equal files");
  QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), form->SearchButton->mapToGlobal(QPoint(1, 1)));
  EXPECT_TRUE(QCoreApplication::sendEvent(form->SearchButton, &tip));  // swallowed: no tip
}

TEST(WindowSearch, ActionTable) {
  TempDir dir;
  auto form = MakeForm(dir);
  struct Row {
    QAction* action;
    const char* caption;
    const char* hint;
    const char* keys;
  } rows[] = {
      {form->SearchAction, "&Search", "Start searching equal files", ""},
      {form->CancelSearchAction, "Cancel", "Cancel search", "Esc"},
      {form->OpenFolderAction, "&Folder", "Open the folder containing the selected files",
       "Ctrl+Return"},
      {form->DeleteAction, "Delete", "Delete from the disk the selected file(s)", "Del"},
      {form->HardLinkAction, "Hard link", "Substitute a hard link for this file(s)", "Ctrl+Del"},
      {form->SymlinkAction, "Symbolic link", "Substitute a symbolic link for this file",
       "Shift+Del"},
      {form->ShortcutAction, "Shortcut", "Substitute a shortcut for this file(s)", "Alt+Del"},
      {form->ContextMenuAction, "Explorer &menu", "Open the context menu for the selected file(s)",
       "F10"},
      {form->NextGroupAction, "Next", "Next group of equal files", "PgDown"},
      {form->PreviousGroupAction, "Previous", "Previous group of equal files", "PgUp"},
      {form->RefreshGroupAction, "Refresh", "Display (again) this group of equal files", "F5"},
      {form->CopyOriginalAction, "Copy",
       "Replace shortcuts and links by a copy of the original target file", "Ins"},
      {form->ClearGroupsAction, "&Clear",
       "Remove all groups from the list (not the files from the disk)", ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.action->text(), r.caption);
    EXPECT_EQ(r.action->statusTip(), r.hint);
    EXPECT_EQ(r.action->shortcut().toString(), r.keys) << r.caption;
  }
}

TEST(WindowSearch, PathTextIsLossless) {
  for (std::string s : {std::string(""), std::string("/plain/ascii"),
                        std::string("/é/日本/🙂"), std::string("/bad\xFF\xFE/x"),
                        std::string("\xED\xA0\x80"), std::string("/trunc\xE2\x82")}) {
    EXPECT_EQ(ui::BytesFromText(ui::TextFromBytes(s)), s);
  }
  EXPECT_EQ(ui::TextFromBytes("/é"), QString::fromUtf8("/é"));
}

}  // namespace
}  // namespace tspot::test
