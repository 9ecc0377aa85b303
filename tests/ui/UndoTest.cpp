// Undo in the window: the popup item names the last run, the question defaults to No, and a
// confirmed undo makes the hard-linked copies separate files again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <cstdlib>
#include <deque>

#include "tests/ui/FormFixture.h"

namespace tspot::test {
namespace {

using actions::Answer;
using actions::Buttons;

ino_t InodeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The journal of this test in its own folder, for the life of the window.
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

TEST(WindowUndo, TheItemNamesTheRunAndUndoesItAfterAYes) {
  TempDir t;
  t.write("a/x1", "one");
  t.write("b/x1", "one");
  StateHome state(t / "state");
  auto form = MakeForm(t);
  struct Asked {
    QString caption, text;
    Buttons buttons;
  };
  std::vector<Asked> asked;
  std::deque<Answer> answers = {Answer::Yes, Answer::No, Answer::Yes};
  form->AskUser = [&](const QString& caption, const QString& text, Buttons b) {
    asked.push_back({caption, text, b});
    if (b == Buttons::Ok) return Answer::Ok;
    if (answers.empty()) return Answer::No;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  };
  form->UseTrashCheck->setChecked(false);
  emit form->EqualFilesMenu->aboutToShow();
  EXPECT_FALSE(form->UndoAction->isEnabled());

  form->Host().SetDirectoryHistory({t.path()});
  RunSearch(*form);
  form->HardLinkAllAction->trigger();
  WaitForAction(*form);
  ASSERT_EQ(InodeOf(t / "a/x1"), InodeOf(t / "b/x1"));

  emit form->EqualFilesMenu->aboutToShow();
  EXPECT_TRUE(form->UndoAction->isEnabled());
  EXPECT_TRUE(form->UndoAction->text().contains("hard link all"))
      << form->UndoAction->text().toStdString();

  // No: nothing changes.
  asked.clear();
  form->UndoAction->trigger();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].buttons, Buttons::YesNoSafe);
  EXPECT_TRUE(asked[0].text.contains("1 link or clone becomes")) << asked[0].text.toStdString();
  EXPECT_EQ(InodeOf(t / "a/x1"), InodeOf(t / "b/x1"));

  // Yes: separate files with equal contents, and nothing more to undo.
  form->UndoAction->trigger();
  EXPECT_NE(InodeOf(t / "a/x1"), InodeOf(t / "b/x1"));
  EXPECT_EQ(ReadFile(t / "b/x1"), "one");
  emit form->EqualFilesMenu->aboutToShow();
  EXPECT_FALSE(form->UndoAction->isEnabled());
}

}  // namespace
}  // namespace tspot::test
