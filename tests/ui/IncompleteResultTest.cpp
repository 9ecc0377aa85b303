// A result that lacks something says so: a cancelled search in the summary line and the status
// bar, paths the search could not read in a link beside the summary that lists them.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>
#include <future>
#include <string>

#include "tests/ui/FormFixture.h"
#include "ui/GroupListModel.h"

namespace tspot::test {
namespace {

// Ten pairs of equal files, each pair of its own size: ten groups when searched whole.
void TenPairs(const TempDir& dir) {
  for (int i = 0; i < 10; ++i) {
    const std::string body(static_cast<size_t>(i + 1), static_cast<char>('a' + i));
    dir.write("a/f" + std::to_string(i), body);
    dir.write("b/f" + std::to_string(i), body);
  }
}

TEST(WindowIncompleteResult, CancelledSearchSaysSoInSummaryAndStatusBar) {
  TempDir dir;
  TenPairs(dir);
  auto form = MakeForm(dir);
  form->Host().SetDirectoryHistory({dir.path()});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  form->SearchGroupHook = [released](size_t group) {
    if (group == 1) released.wait();
  };
  form->StartSearch();
  while (form->Groups().Count() < 2) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  form->CancelSearchAction->trigger();
  release.set_value();
  WaitForSearch(*form);
  ASSERT_TRUE(form->Result().Cancelled);
  ASSERT_EQ(form->Result().GroupsRecorded, 2);
  const QString expected = "Cancelled: 2 groups so far, 2 groups, 4 files, 3 + 3 = 6 bytes";
  EXPECT_EQ(form->SummaryLine->text(), expected);
  EXPECT_TRUE(form->ProgressLabel->isVisibleTo(form.get()));
  EXPECT_EQ(form->ProgressLabel->text(), expected);
  EXPECT_FALSE(form->UnreadableButton->isVisibleTo(form.get()));

  // The next search, run to its end, is complete again: no word of the cancel is left.
  form->SearchGroupHook = nullptr;
  RunSearch(*form);
  EXPECT_FALSE(form->Result().Cancelled);
  EXPECT_EQ(form->SummaryLine->text().toStdString(), "10 groups, 20 files, 55 + 55 = 110 bytes");
  EXPECT_FALSE(form->ProgressLabel->isVisibleTo(form.get()));
}

TEST(WindowIncompleteResult, UnreadablePathsShowALinkThatListsThem) {
  TempDir dir;
  TenPairs(dir);
  auto form = MakeForm(dir);
  struct Case {
    const char* label;
    std::vector<std::string> missing;
    QString link;
  } cases[] = {
      {"none", {}, QString()},
      {"one", {dir / "gone"}, "1 path could not be read"},
      {"three", {dir / "gone1", dir / "gone2", dir / "gone3"}, "3 paths could not be read"},
  };
  for (const Case& c : cases) {
    std::string roots = dir / "a";
    for (const std::string& m : c.missing) roots += ";" + m;
    form->Host().SetDirectoryHistory({roots});
    RunSearch(*form);
    ASSERT_EQ(form->Result().Unreadable.size(), c.missing.size()) << c.label;
    EXPECT_EQ(form->UnreadableButton->isVisibleTo(form.get()), !c.missing.empty()) << c.label;
    if (c.missing.empty()) continue;
    EXPECT_EQ(form->UnreadableButton->text(), c.link) << c.label;
    QString caption, intro;
    QStringList lines;
    int shown = 0;
    form->ShowList = [&](const QString& cap, const QString& text, const QStringList& l) {
      caption = cap;
      intro = text;
      lines = l;
      ++shown;
    };
    form->UnreadableButton->click();
    ASSERT_EQ(shown, 1) << c.label;
    EXPECT_EQ(caption, "Paths not read");
    EXPECT_FALSE(intro.isEmpty());
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.missing.size())) << c.label;
    for (size_t k = 0; k < c.missing.size(); ++k) {
      const QString line = lines[static_cast<qsizetype>(k)];
      // The path, then the reason the system gave.
      EXPECT_TRUE(line.startsWith(QString::fromStdString(c.missing[k]) + ": "))
          << line.toStdString();
      EXPECT_GT(line.size(), static_cast<qsizetype>(c.missing[k].size() + 2)) << line.toStdString();
    }
  }
  // A reset takes the link away with the result.
  form->DirectoryBox->setEditText(QString::fromStdString(dir / "b"));
  EXPECT_FALSE(form->UnreadableButton->isVisibleTo(form.get()));
}

}  // namespace
}  // namespace tspot::test
