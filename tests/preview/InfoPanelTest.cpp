/*
 * Shows file records in an InfoPanel and reads the text back from its QTextEdit as lines with a
 * bold flag. Show writes what is known at once; further names of a hard linked file come later
 * from a walk that needs the event loop, and NamesComplete tells when it is done. A new selection
 * or a cleared text must end that walk. The helpers fix the number and date format, so the
 * expected lines do not depend on the machine's settings.
 */
#include "preview/InfoPanel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTextBlock>
#include <QTextEdit>

#include "engine/Scanner.h"
#include "platform/FileSystem.h"
#include "platform/Shortcut.h"
#include "tests/preview/TestUtil.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::preview;
using tspot::engine::FileRecord;
using tspot::test::TempDir;
using tspot::test::WaitFor;

InfoFormat UsFormat() {
  InfoFormat f;
  f.seps.thousands = ",";
  f.locale = QLocale(QLocale::English, QLocale::UnitedStates);
  return f;
}

// The path must exist, because the optional time is dereferenced unchecked.
QString DateOf(const std::string& path) {
  return DateTimeText(*LastWriteTime(path), UsFormat().locale);
}

// In these tests kind 0 is a plain file, 1 a shortcut, 2 a symbolic link and 3 a hard linked name.
// The identity is taken from the target without following links; if the target is missing, the
// record keeps its default one.
FileRecord Entry(const std::string& path, int kind, const std::string& target, int64_t size) {
  FileRecord f(path);
  f.SetKind(kind);
  if (target != path) f.SetTarget(target);
  f.Size = size;
  if (auto st = tspot::platform::LStat(target)) f.Id = tspot::platform::IdOf(*st);
  return f;
}

// The panel's lines and which of them are bold.
std::vector<InfoLine> Lines(const QTextEdit& edit) {
  std::vector<InfoLine> out;
  for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
    bool bold = false;
    // One bold fragment makes the whole line bold. An empty line has no fragments and so reads as
    // not bold, which is what the expected blank lines say.
    for (auto it = b.begin(); !it.atEnd(); ++it)
      bold = bold || it.fragment().charFormat().fontWeight() >= QFont::Bold;
    out.push_back({b.text(), bold});
  }
  return out;
}

TEST(InfoText, SizeLines) {
  struct Case {
    int64_t size;
    const char* line;
    const char* target;
  };
  // The two lines follow different rules: for 0 the size line leaves the number out while the
  // target line prints it, 1 gets its unit only in the size line, and only the size line groups
  // thousands. A size of -1 has no unit in either.
  const Case cases[] = {
      {0, "Size: ", "Target size: 0"},
      {1, "Size: 1 byte", "Target size: 1"},
      {2, "Size: 2 bytes", "Target size: 2 bytes"},
      {1234, "Size: 1,234 bytes", "Target size: 1234 bytes"},
      {1048576, "Size: 1,048,576 bytes", "Target size: 1048576 bytes"},
      {-1, "Size: -1", "Target size: -1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SizeLine(c.size, UsFormat()), c.line);
    EXPECT_EQ(TargetSizeLine(c.size), c.target);
  }
}

TEST(InfoText, DateTimeText) {
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  const QDateTime midnight(QDate(2021, 3, 4), QTime(0, 0), Qt::LocalTime);
  // A time of exactly midnight is left out and the date stands alone.
  EXPECT_EQ(DateTimeText(midnight, us), us.toString(QDate(2021, 3, 4), QLocale::ShortFormat));
  const QDateTime afternoon(QDate(2021, 3, 4), QTime(13, 14, 15), Qt::LocalTime);
  EXPECT_EQ(DateTimeText(afternoon, us),
            us.toString(QDate(2021, 3, 4), QLocale::ShortFormat) + " " +
                us.toString(afternoon, us.timeFormat(QLocale::LongFormat)));
  // One millisecond past midnight is not midnight.
  EXPECT_NE(DateTimeText(midnight.addMSecs(1), us), DateTimeText(midnight, us));
}

class InfoPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { panel_.SetFormat(UsFormat()); }
  std::vector<InfoLine> Show(const FileRecord& f,
                             const tspot::engine::Catalogue* catalogue = nullptr) {
    panel_.Show(f, catalogue);
    // Read without running the event loop, so this returns just what Show wrote before it came
    // back.
    return Lines(edit_);
  }
  TempDir dir_;
  QTextEdit edit_;
  // Declared after edit_, so it is destroyed first and its pointer to the text stays valid for its
  // whole life.
  InfoPanel panel_{&edit_};
};

TEST_F(InfoPanelTest, PlainFiles) {
  const std::string empty = dir_.write("empty", "");
  const std::string one = dir_.write("one", "x");
  const std::string mib = dir_.write("mib", std::string(1048576, 'm'));
  struct Case {
    std::string path;
    QString size;
  };
  const Case cases[] = {{empty, "Size: "}, {one, "Size: 1 byte"}, {mib, "Size: 1,048,576 bytes"}};
  for (const auto& c : cases) {
    const std::vector<InfoLine> want{{QString::fromStdString(c.path), true},
                                     {c.size, false},
                                     {"Date: " + DateOf(c.path), false}};
    // The record claims size 0 for all three files, yet 1 and 1,048,576 are expected: the panel
    // takes the size from the disk, not from the record.
    EXPECT_EQ(Show(Entry(c.path, 0, c.path, 0)), want) << c.path;
  }
}

TEST_F(InfoPanelTest, VanishedFile) {
  const std::string gone = dir_ / "gone";
  // The recorded size of 5 is not shown either. A file that is gone has size -1 and no date line.
  const std::vector<InfoLine> want{{QString::fromStdString(gone), true}, {"Size: -1", false}};
  EXPECT_EQ(Show(Entry(gone, 0, gone, 5)), want);
}

TEST_F(InfoPanelTest, Shortcut) {
  const std::string target = dir_.write("t.txt", "ab");
  const std::string lnk = dir_ / "a.lnk";
  ASSERT_EQ(tspot::platform::CreateShortcut(target, lnk), 0);
  const std::string resolved = tspot::engine::ResolveShortcutTarget(lnk);
  ASSERT_EQ(resolved, target);
  // The shortcut's own size is measured, since it is not known beforehand; the two bytes of its
  // target appear further down.
  const int64_t lnkSize = tspot::engine::FileSizeOf(lnk);
  const std::vector<InfoLine> want{
      {QString::fromStdString(lnk), true}, {SizeLine(lnkSize, UsFormat()), false},
      {"Date: " + DateOf(lnk), false},     {"", false},
      {"Shortcut pointing to", true},      {QString::fromStdString(target), false},
      {"Target size: 2 bytes", false},     {"Target date: " + DateOf(target), false},
  };
  EXPECT_EQ(Show(Entry(lnk, 1, resolved, 2)), want);
}

TEST_F(InfoPanelTest, SymbolicLinkToOneByte) {
  const std::string target = dir_.write("one", "1");
  const std::string link = dir_ / "link";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const std::vector<InfoLine> want{
      {QString::fromStdString(link), true},
      {"Size: 1 byte", false},  // the path's size, links followed
      {"Date: " + DateOf(link), false},
      {"", false},
      {"Symbolic link pointing to", true},
      {QString::fromStdString(target), false},
      {"Target size: 1", false},
      {"Target date: " + DateOf(target), false},
  };
  EXPECT_EQ(Show(Entry(link, 2, target, 1)), want);
}

TEST_F(InfoPanelTest, NamesWithMarkupAreShownLiterally) {
  const std::string target = dir_.write("<img src=x.png>.txt", "ab");
  // Holds an entity as well as tags: if it were read as HTML, &amp; would shrink to & and the tags
  // would disappear from the line.
  const std::string link = dir_ / "<h1>link &amp; <b>";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const auto lines = Show(Entry(link, 2, target, 2));
  // Three lines for the link, a blank, the heading, then path, size and date of the target. The
  // target's path is therefore at index 5.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], (InfoLine{QString::fromStdString(link), true}));
  EXPECT_EQ(lines[5], (InfoLine{QString::fromStdString(target), false}));
  // A text document puts this character where an image stands, so a count of 0 shows that the img
  // tag was not interpreted.
  EXPECT_EQ(edit_.toPlainText().count(QChar::ObjectReplacementCharacter), 0);  // no picture
}

TEST_F(InfoPanelTest, LinkWithVanishedTarget) {
  const std::string link = dir_ / "dangling";
  ASSERT_EQ(::symlink((dir_ / "nothing").c_str(), link.c_str()), 0);
  const auto lines = Show(Entry(link, 2, "", -1));
  // One line fewer than for a link whose target exists. The target size is still at index 6, so
  // the line that drops out is the last one, the target's date.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1].text, "Size: -1");
  EXPECT_EQ(lines[6].text, "Target size: -1");  // and no target date
}

TEST_F(InfoPanelTest, ThreeHardLinkedNames) {
  const std::string a = dir_.write("a", "same");
  const std::string b = dir_.mkdir("sub") + "/b";
  const std::string c = dir_.mkdir("deeper/still") + "/c";
  ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
  ASSERT_EQ(::link(a.c_str(), c.c_str()), 0);
  // The catalogue knows a and b; c is found by the walk.
  tspot::engine::Catalogue catalogue{Entry(a, 3, b, 4), Entry(b, 3, a, 4)};
  bool complete = false;
  // Connected before Show, so the signal cannot be missed however soon the walk ends.
  QObject::connect(&panel_, &InfoPanel::NamesComplete, [&] { complete = true; });
  auto lines = Show(catalogue[0], &catalogue);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[3], (InfoLine{"", false}));
  EXPECT_EQ(lines[4], (InfoLine{"Hard linked names:", true}));
  EXPECT_EQ(lines[5].text, QString::fromStdString(a));  // known at once, its own name first
  EXPECT_EQ(lines[6].text, QString::fromStdString(b));
  // Waiting lets the walk deliver its names, so the lines have to be read again afterwards.
  ASSERT_TRUE(WaitFor([&] { return complete; }));
  lines = Lines(edit_);
  // Three lines for the file, a blank, the heading and three names: the walk meets a and b again
  // but must not add them a second time.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[7], (InfoLine{QString::fromStdString(c), false}));
  EXPECT_FALSE(panel_.Walking());
}

TEST_F(InfoPanelTest, NewSelectionAbandonsTheWalk) {
  const std::string a = dir_.write("a", "same");
  const std::string b = dir_ / "b";
  ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
  const std::string plain = dir_.write("plain", "p");
  // Without a catalogue the name b can come only from the walk, which the next Show has to cut
  // off.
  panel_.Show(Entry(a, 3, a, 4), nullptr);
  panel_.Show(Entry(plain, 0, plain, 1), nullptr);
  // The condition is never true: the call just keeps events running for a while, so that a late
  // result would have its chance to arrive.
  WaitFor([] { return false; }, 100);
  EXPECT_EQ(Lines(edit_).size(), 3u);  // nothing of the first file's walk arrives
  panel_.Clear();
  EXPECT_TRUE(edit_.document()->isEmpty());

  // The window clearing the text itself also ends the walk.
  panel_.Show(Entry(a, 3, a, 4), nullptr);
  EXPECT_TRUE(panel_.Walking());
  edit_.clear();
  // Asked before events run again, so the walk must already have ended within clear() itself.
  EXPECT_FALSE(panel_.Walking());
  WaitFor([] { return false; }, 100);
  EXPECT_TRUE(edit_.document()->isEmpty());
}

TEST(EditMenu, SelectAllAndCopy) {
  QTextEdit edit;
  edit.setPlainText("one\ntwo");
  InstallEditMenu(&edit);
  // The menu is a child of the text field, which is how it is found here and why it is deleted
  // along with it.
  auto* menu = edit.findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 2);
  QAction* selAll = actions[0];
  QAction* copy = actions[1];
  EXPECT_EQ(selAll->text(), "Select all");
  EXPECT_EQ(copy->text(), "Copy selection");
  EXPECT_EQ(copy->shortcut(), QKeySequence(QKeySequence::Copy));

  // Stands in for opening the menu. The entries are enabled or disabled at this moment, so each
  // check of their state comes after another emit.
  emit menu->aboutToShow();
  EXPECT_FALSE(copy->isEnabled());
  EXPECT_TRUE(selAll->isEnabled());
  selAll->trigger();
  emit menu->aboutToShow();
  EXPECT_TRUE(copy->isEnabled());
  copy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "one\ntwo");

  edit.clear();
  emit menu->aboutToShow();
  // With no text left there is nothing to select, so this entry is disabled too.
  EXPECT_FALSE(selAll->isEnabled());
}

}  // namespace
