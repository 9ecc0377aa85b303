// Searching from the window: the command-line start, closing during a search, the reset on
// a user edit of the directory text, the Current field, hints, and byte-exact path texts.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "engine/SearchHost.h"
#include "settings/TINI.h"
#include "tests/ui/FormFixture.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/PathText.h"

namespace tspot::test {
namespace {

using ui::TMainForm;

void Idle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TEST(WindowSearch, CommandLineSearchesEveryRoot) {
  TempDir dir;
  dir.write("a/one", "1");
  dir.write("a/sub/two", "22");
  dir.write("b c/three", "333");
  auto form = MakeForm(dir);
  form->MaskEdit->setEditText("*.jpg");
  form->StartWithRoots({dir / "a", dir / "b c"});
  EXPECT_EQ(form->Engine().nTotal, 0);  // not before the first idle moment
  Idle();
  const std::string joined = dir / "a" + ";" + dir / "b c";
  EXPECT_EQ(form->Host().DirectoryText(), joined);
  EXPECT_TRUE(form->MaskEdit->currentText().isEmpty());
  EXPECT_EQ(form->Host().DirectoryHistory(), std::vector<std::string>{joined});
  EXPECT_EQ(form->Engine().nTotal, 3);
  EXPECT_EQ(form->Total->text(), "3");
  EXPECT_TRUE(form->SearchAction->isEnabled());
  EXPECT_FALSE(form->CancelAction1->isEnabled());
  EXPECT_TRUE(form->Directory->isEnabled());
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
  form->SearchActionExecute();
  ASSERT_EQ(form->Groups().Count(), 2);
  EXPECT_EQ(form->InfoEdit->text().toStdString().rfind("2 groups, 5 files, ", 0), 0u)
      << form->InfoEdit->text().toStdString();
  EXPECT_EQ(form->SelectedGroupRow(), 0);
  auto rows = form->EqualFileRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(form->Engine().FileList[static_cast<size_t>(rows[0].index)].Path(), dir / "a/one");
  EXPECT_FALSE(rows[0].selected);
  EXPECT_TRUE(rows[1].selected);  // no copy-like name: the last row
  EXPECT_TRUE(form->NextLogAction->isEnabled());
  EXPECT_TRUE(form->DeleteAll->isEnabled());

  form->NextLogActionExecute();
  EXPECT_EQ(form->SelectedGroupRow(), 1);
  rows = form->EqualFileRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(form->Engine().FileList[static_cast<size_t>(rows[2].index)].Path(),
            dir / "b/two - copy");
  EXPECT_EQ(std::vector<bool>({rows[0].selected, rows[1].selected, rows[2].selected}),
            std::vector<bool>({false, false, true}));
  form->NextLogActionExecute();  // the last group: nothing happens
  EXPECT_EQ(form->SelectedGroupRow(), 1);
  EXPECT_EQ(form->EqualFiles().Count(), 3);
  form->PrevLogActionExecute();
  form->PrevLogActionExecute();  // the first group: nothing happens
  EXPECT_EQ(form->SelectedGroupRow(), 0);
  EXPECT_EQ(form->EqualFiles().Count(), 2);
}

TEST(WindowSearch, NoArgumentsSearchNothing) {
  TempDir dir;
  auto form = MakeForm(dir);
  form->StartWithRoots({});
  Idle();
  EXPECT_TRUE(form->Total->text().isEmpty());
  EXPECT_EQ(form->Directory->count(), 0);
}

TEST(WindowSearch, NonUtf8RootKeepsItsBytes) {
  TempDir dir;
  const std::string odd = dir / "caf\xE9";
  dir.write("caf\xE9/x", "1");
  auto form = MakeForm(dir);
  form->StartWithRoots({odd});
  Idle();
  EXPECT_EQ(form->Host().DirectoryText(), odd);
  ASSERT_EQ(form->Engine().nTotal, 1);
  EXPECT_EQ(form->Engine().FileList[0].Path(), odd + "/x");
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
  form->SearchActionExecute();
  EXPECT_FALSE(form->isVisible());
  EXPECT_LT(form->Engine().nTotal, files);  // the scan stopped early
  EXPECT_TRUE(form->SearchAction->isEnabled());
  form.reset();
  settings::TINI ini(dir / "tspot.ini");
  EXPECT_EQ(ini.ReadString("Directories", "0", ""), dir / "t");
  EXPECT_EQ(ini.ReadString("Options", "last", ""), dir / "t");
}

// Editing the directory text while a group listing compares files: the listing stops first,
// then the catalogue is emptied (never under the running listing).
TEST(WindowSearch, ResetDuringAListingWaitsForIt) {
  TempDir dir;
  const std::string big(48 << 20, 'z');
  const std::string a = dir.write("t/a", big), b = dir.write("t/b", big);
  auto form = MakeForm(dir);
  form->Host().SetDirectoryHistory({dir / "t"});
  form->SearchActionExecute();
  ASSERT_EQ(form->Groups().Count(), 1);
  form->DelAllActionExecute();
  form->Host().AddGroup(1, {});
  form->FlushDisplay();
  // Changed since the search: the listing reads both files again, pumping events meanwhile.
  ::utimes(a.c_str(), nullptr);
  ::utimes(b.c_str(), nullptr);
  QTimer::singleShot(0, form.get(), [&] { form->Directory->setEditText("/elsewhere"); });
  form->SelectGroupRow(0);
  Idle();
  EXPECT_TRUE(form->Engine().FileList.empty());
  EXPECT_EQ(form->Groups().Count(), 0);
  EXPECT_EQ(form->EqualFiles().Count(), 0);
}

TEST(WindowSearch, UserEditRunsTheResetProgramWritesDoNot) {
  TempDir dir;
  auto form = MakeForm(dir);
  engine::SearchResult& eng = form->Engine();
  AddEntry(eng, dir.write("a", "x"));
  AddEntry(eng, dir.write("b", "x"));
  form->Host().AddGroup(1, {});
  form->Host().AddEqualFile(0);
  form->FlushDisplay();
  form->Host().SetDirectoryHistory({"/x", "/y"});  // a program write
  form->Directory->setCurrentIndex(1);             // picking a history entry is a user's
  EXPECT_EQ(eng.FileList.size(), 0u);
  EXPECT_EQ(form->Groups().Count(), 0);
  EXPECT_EQ(form->EqualFiles().Count(), 0);

  AddEntry(eng, dir / "a");
  form->Host().SetDirectoryHistory({"/z"});
  EXPECT_EQ(eng.FileList.size(), 1u);
  form->Directory->lineEdit()->insert("/more");  // typing
  EXPECT_EQ(eng.FileList.size(), 0u);
  EXPECT_TRUE(form->Current->text().isEmpty());
  EXPECT_FALSE(form->CancelAction1->isEnabled());
}

TEST(WindowSearch, CurrentFieldSetsTheAnchor) {
  TempDir dir;
  auto form = MakeForm(dir);
  engine::SearchResult& eng = form->Engine();
  form->Host().SetCurrentText("12");
  EXPECT_EQ(eng.nCurrent, 12);
  eng.nCurrent = 99;
  form->Mb->setText("4");  // re-reads Current, not Mb
  EXPECT_EQ(eng.nCurrent, 12);
  form->Host().SetCurrentText("");
  EXPECT_EQ(eng.nCurrent, 0);
  form->FlushDisplay();
  EXPECT_TRUE(form->Current->text().isEmpty());
}

TEST(WindowSearch, HintsGoToTheStatusBarOnly) {
  TempDir dir;
  auto form = MakeForm(dir);
  form->show();
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(form->Cancel, &enter);
  EXPECT_EQ(form->statusBar()->currentMessage(), "Cancel search");
  QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), form->Cancel->mapToGlobal(QPoint(1, 1)));
  EXPECT_TRUE(QCoreApplication::sendEvent(form->Cancel, &tip));  // swallowed: no tip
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
      {form->CancelAction1, "Cancel", "Cancel search", "Esc"},
      {form->FolderAction, "&Folder", "Open the folder containing the selected files",
       "Ctrl+Return"},
      {form->DeleteAction, "Delete", "Delete from the disk the selected file(s)", "Del"},
      {form->HardlinkAction, "Hard link", "Substitute a hard link for this file(s)", "Ctrl+Del"},
      {form->Symblink, "Symbolic link", "Substitute a symbolic link for this file", "Shift+Del"},
      {form->ShorcutAction, "Shortcut", "Substitute a shortcut for this file(s)", "Alt+Del"},
      {form->Explorer, "Explorer &menu", "Open the context menu for the selected file(s)", "F10"},
      {form->NextLogAction, "Next", "Next group of equal files", "PgDown"},
      {form->PrevLogAction, "Previous", "Previous group of equal files", "PgUp"},
      {form->OpenLogAction, "Refresh", "Display (again) this group of equal files", "F5"},
      {form->Original, "Copy", "Replace shortcuts and links by a copy of the original target file",
       "Ins"},
      {form->DelAllAction, "&Clear",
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
