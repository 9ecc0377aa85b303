// The duplicate actions, the context menu, the preview and the About box as the window runs
// them, on small real trees. Questions are answered by the test; nothing opens on the desktop.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <deque>

#include "tests/ui/FormFixture.h"
#include "ui/AboutBox.h"
#include "ui/Dialogs.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/HelpWindow.h"

namespace tspot::test {
namespace {

using actions::Answer;
using actions::Buttons;
using ui::MainWindow;

bool Exists(const std::string& p) {
  return ::access(p.c_str(), F_OK) == 0;
}

// Two groups: a/x1 = b/x1, and a/y2 = b/y2 (another size).
struct Tree {
  TempDir dir;
  Tree() {
    dir.write("a/x1", "one");
    dir.write("b/x1", "one");
    dir.write("a/y2", "two!");
    dir.write("b/y2", "two!");
  }
};

// Paths of the equal-files rows, in display order.
std::vector<std::string> Rows(MainWindow& form) {
  std::vector<std::string> out;
  for (const auto& r : form.EqualFileRows())
    out.push_back(form.Result().FileRecords[static_cast<size_t>(r.index)].Path());
  return out;
}

// Every question fails the test unless an answer is queued.
struct Answers {
  std::deque<Answer> queue;
  std::vector<std::pair<QString, QString>> asked;
  void Install(MainWindow& form) {
    form.AskUser = [this](const QString& caption, const QString& text, Buttons b) {
      asked.emplace_back(caption, text);
      if (b == Buttons::Ok) return Answer::Ok;
      if (queue.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return Answer::No;
      }
      const Answer a = queue.front();
      queue.pop_front();
      return a;
    };
  }
};

void Search(MainWindow& form, const std::string& root) {
  form.Host().SetDirectoryHistory({root});
  RunSearch(form);
}

TEST(WindowActions, DeleteRemovesTheFileAndItsRow) {
  Tree t;
  auto form = MakeForm(t.dir);
  Answers answers;
  answers.Install(*form);
  form->UseTrashCheck->setChecked(false);
  form->AutoAdvanceCheck->setChecked(true);
  Search(*form, t.dir.path());
  ASSERT_EQ(form->Groups().Count(), 2);
  ASSERT_EQ(Rows(*form), std::vector<std::string>({t.dir / "a/x1", t.dir / "b/x1"}));
  ASSERT_EQ(form->FirstSelectedEqualRow(), 1);  // the last row is the likely copy

  // With "Auto advance" the next group is shown; the group left with one file leaves the
  // group list, so the next group's row is the first.
  form->DeleteAction->trigger();
  EXPECT_FALSE(Exists(t.dir / "b/x1"));
  EXPECT_TRUE(Exists(t.dir / "a/x1"));
  EXPECT_EQ(form->Groups().Count(), 1);
  EXPECT_EQ(form->SelectedGroupRow(), 0);
  EXPECT_EQ(Rows(*form), std::vector<std::string>({t.dir / "a/y2", t.dir / "b/y2"}));

  // Without it the group stays listed, less the deleted row, and the enabling pass follows;
  // left with one file, its row leaves the group list.
  form->AutoAdvanceCheck->setChecked(false);
  form->DeleteAction->trigger();
  EXPECT_FALSE(Exists(t.dir / "b/y2"));
  EXPECT_EQ(form->Groups().Count(), 0);
  EXPECT_EQ(form->SelectedGroupRow(), -1);
  EXPECT_EQ(Rows(*form), std::vector<std::string>({t.dir / "a/y2"}));
  EXPECT_FALSE(form->DeleteAction->isEnabled());
  EXPECT_FALSE(form->OpenFolderAction->isEnabled());
  EXPECT_TRUE(answers.asked.empty());
}

TEST(WindowActions, DeletingEveryFileAsksFirst) {
  Tree t;
  auto form = MakeForm(t.dir);
  Answers answers;
  answers.Install(*form);
  answers.queue = {Answer::No};
  form->UseTrashCheck->setChecked(false);
  Search(*form, t.dir.path());
  form->SelectEqualRows({true, true});
  form->DeleteAction->trigger();
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].first, QStringLiteral("Warning"));
  EXPECT_EQ(answers.asked[0].second, QStringLiteral("Ready to delete ALL FILES?"));
  EXPECT_TRUE(Exists(t.dir / "a/x1"));
  EXPECT_TRUE(Exists(t.dir / "b/x1"));
  EXPECT_EQ(Rows(*form).size(), 2u);
}

TEST(WindowActions, BatchHardLinksEveryGroup) {
  Tree t;
  auto form = MakeForm(t.dir);
  Answers answers;
  answers.Install(*form);
  answers.queue = {Answer::Yes};
  form->UseTrashCheck->setChecked(false);  // the backups go for good (no trash on a tmpfs)
  form->AutoAdvanceCheck->setChecked(true);
  Search(*form, t.dir.path());
  form->HardLinkAllAction->trigger();
  WaitForAction(*form);
  ASSERT_GE(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].first, QStringLiteral("Warning in Twinspot"));
  EXPECT_EQ(
      answers.asked[0].second,
      QStringLiteral("Ready to replace with hard links all equal files except the first one?"));
  for (size_t i = 1; i < answers.asked.size(); ++i)
    ADD_FAILURE() << answers.asked[i].second.toStdString();
  for (const char* name : {"x1", "y2"}) {
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat((t.dir / "a/" + name).c_str(), &a), 0);
    ASSERT_EQ(::stat((t.dir / "b/" + name).c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino) << name;
  }
  // The controls the batch switched are back.
  EXPECT_TRUE(form->SearchAction->isEnabled());
  EXPECT_TRUE(form->BrowseAction->isEnabled());
  EXPECT_TRUE(form->DirectoryBox->isEnabled());
  EXPECT_FALSE(form->CancelSearchAction->isEnabled());
}

// The batch runs its groups from the window's event loop: the action returns at once with the
// batch under way and Cancel enabled, and a Cancel given then stops it before its next group.
TEST(WindowActions, ABatchRunsFromTheEventLoopAndCancelStopsIt) {
  Tree t;
  auto form = MakeForm(t.dir);
  Answers answers;
  answers.Install(*form);
  answers.queue = {Answer::Yes};
  form->UseTrashCheck->setChecked(false);
  Search(*form, t.dir.path());
  form->DeleteAllAction->trigger();
  ASSERT_TRUE(form->ActionRunning());
  EXPECT_TRUE(form->CancelSearchAction->isEnabled());
  EXPECT_FALSE(form->SearchAction->isEnabled());
  form->CancelSearchAction->trigger();
  WaitForAction(*form);
  for (const char* name : {"a/x1", "b/x1", "a/y2", "b/y2"})
    EXPECT_TRUE(Exists(t.dir / name)) << name;
  EXPECT_TRUE(form->SearchAction->isEnabled());
  EXPECT_FALSE(form->CancelSearchAction->isEnabled());
  // The next batch runs in full: the stop was cleared with the one it ended.
  answers.queue = {Answer::Yes};
  form->DeleteAllAction->trigger();
  WaitForAction(*form);
  EXPECT_TRUE(Exists(t.dir / "a/x1"));
  EXPECT_FALSE(Exists(t.dir / "b/x1"));
  EXPECT_FALSE(Exists(t.dir / "b/y2"));
}

TEST(WindowActions, FolderOpensOncePerSelectedFile) {
  Tree t;
  auto form = MakeForm(t.dir);
  std::vector<std::pair<std::string, std::string>> opened;
  form->ShowFolder = [&](const std::string& folder, const std::string& file) {
    opened.emplace_back(folder, file);
  };
  form->AutoAdvanceCheck->setChecked(false);
  Search(*form, t.dir.path());
  form->SelectEqualRows({true, true});
  form->OpenFolderAction->trigger();
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{
                        {t.dir / "a", t.dir / "a/x1"}, {t.dir / "b", t.dir / "b/x1"}}));
}

// Records every name the preview is given.
class RecordingForm : public MainWindow {
 public:
  using MainWindow::MainWindow;
  std::vector<std::string> names;

 protected:
  void PreviewSetName(const std::string& name, bool all) override {
    names.push_back(name);
    MainWindow::PreviewSetName(name, all);
  }
};

TEST(WindowActions, PreviewShowsTheCurrentFileAndLetsGoBeforeAnAction) {
  Tree t;
  RecordingForm form(t.dir / "tspot.ini");
  form.GroupHeaderClicked(ui::GroupListModel::kGroup);  // the groups in the order found
  Answers answers;
  answers.Install(form);
  form.UseTrashCheck->setChecked(false);
  form.AutoAdvanceCheck->setChecked(false);
  form.PreviewCheck->setChecked(true);
  Search(form, t.dir.path());
  ASSERT_FALSE(form.names.empty());
  EXPECT_EQ(form.names.back(), t.dir / "b/x1");  // the first selected row
  form.names.clear();
  form.DeleteAction->trigger();
  ASSERT_FALSE(form.names.empty());
  EXPECT_EQ(form.names.front(), "");  // let go before the file was touched
  EXPECT_FALSE(Exists(t.dir / "b/x1"));
  // The refresh after the action: no row is selected, so the first row's file.
  EXPECT_EQ(form.names.back(), t.dir / "a/x1");
  form.PreviewCheck->setChecked(false);
}

TEST(WindowActions, ContextMenuOfOneSelectedFile) {
  Tree t;
  auto form = MakeForm(t.dir);
  Search(*form, t.dir.path());
  ASSERT_EQ(form->SelectedEqualPaths(), std::vector<std::string>{t.dir / "b/x1"});
  QStringList entries;
  bool shown = false;
  QTimer::singleShot(0, form.get(), [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    shown = true;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) entries << a->text();
    menu->close();  // dismissed: nothing is carried out
  });
  form->ContextMenuAction->trigger();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(entries.contains("&Open")) << entries.join(", ").toStdString();
  EXPECT_TRUE(entries.contains("Open containing &folder"));
  EXPECT_TRUE(entries.contains("&Copy path"));
  EXPECT_TRUE(entries.contains("Move to &trash"));
  EXPECT_TRUE(Exists(t.dir / "b/x1"));
}

TEST(WindowActions, AboutAndHelpOpenFromTheirActions) {
  TempDir dir;
  auto form = MakeForm(dir);
  bool modal = false;
  QTimer::singleShot(0, form.get(), [&] {
    modal = form->AboutDialog->isVisible() && form->AboutDialog->isModal();
    form->AboutDialog->OkButton->click();
  });
  form->AboutAction->trigger();
  EXPECT_TRUE(modal);
  EXPECT_FALSE(form->AboutDialog->isVisible());

  form->HelpAction->trigger();
  ui::HelpWindow* help = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* h = qobject_cast<ui::HelpWindow*>(w); h && h->isVisible()) help = h;
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->parentWidget(), nullptr);  // not owned by the main window
  help->close();
}

// The window's message box: exact caption and text, the buttons asked for, a question that
// leads to deleting or replacing files has No as its default and the warning icon, and
// closing a question counts as No (or Cancel).
TEST(WindowActions, MessageBoxButtons) {
  struct Case {
    Buttons buttons;
    QMessageBox::StandardButtons shown;
    QMessageBox::StandardButton press;  // NoButton: closed with Esc
    Answer answer;
    QMessageBox::StandardButton def;  // the default button (Enter)
    QMessageBox::Icon icon;
  } cases[] = {
      {Buttons::Ok, QMessageBox::Ok, QMessageBox::Ok, Answer::Ok, QMessageBox::Ok,
       QMessageBox::Critical},
      {Buttons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, Answer::Yes,
       QMessageBox::Yes, QMessageBox::Question},
      {Buttons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, Answer::No,
       QMessageBox::Yes, QMessageBox::Question},
      {Buttons::YesNoSafe, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, Answer::No,
       QMessageBox::No, QMessageBox::Warning},
      {Buttons::YesNoSafe, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, Answer::Yes,
       QMessageBox::No, QMessageBox::Warning},
      {Buttons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
       QMessageBox::No, Answer::No, QMessageBox::Yes, QMessageBox::Question},
      {Buttons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
       QMessageBox::NoButton, Answer::Cancel, QMessageBox::Yes, QMessageBox::Question},
  };
  for (const Case& c : cases) {
    QMessageBox::StandardButtons seen;
    QMessageBox::StandardButton def = QMessageBox::NoButton;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      seen = box->standardButtons();
      def = box->standardButton(box->defaultButton());
      caption = box->windowTitle();
      text = box->text();
      icon = box->icon();
      if (c.press == QMessageBox::NoButton)
        box->reject();
      else
        box->button(c.press)->click();
    });
    const Answer a = ui::ShowMessageBox(nullptr, "Error in Echoframe", "<b>x</b> & y", c.buttons);
    EXPECT_EQ(a, c.answer);
    EXPECT_EQ(seen, c.shown);
    EXPECT_EQ(def, c.def);
    EXPECT_EQ(caption, QStringLiteral("Error in Echoframe"));
    EXPECT_EQ(text, QStringLiteral("<b>x</b> & y"));
    EXPECT_EQ(icon, c.icon);
  }
  // A message that is no error: the information icon.
  EXPECT_EQ(ui::MessageIcon(QStringLiteral("Undo"), Buttons::Ok), QMessageBox::Information);
}

}  // namespace
}  // namespace tspot::test
