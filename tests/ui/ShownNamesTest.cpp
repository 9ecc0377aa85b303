// Hostile names (bidirectional controls, line breaks, tabs, C1 controls, bytes that are not
// UTF-8) show visibly escaped wherever the window shows a path: both lists, their tips, the
// information panel, the list of paths not read and the message boxes; the actions still get
// the names' own bytes.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "tests/ui/FormFixture.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/PathText.h"

namespace tspot::test {
namespace {

struct Hostile {
  const char* label;
  std::string name;   // the file name's bytes
  QString shownName;  // how the window writes it
};

const std::vector<Hostile>& HostileNames() {
  static const std::vector<Hostile> names = {
      {"right-to-left override", "evil\xe2\x80\xaetxt.exe", "evil\\u202Etxt.exe"},
      {"isolate and mark",
       "a\xe2\x81\xa7"
       "b\xe2\x80\x8f",
       "a\\u2067b\\u200F"},
      {"line break", "two\nlines", "two\\nlines"},
      {"tab and carriage return", "tab\there\r", "tab\\there\\r"},
      {"C1 control", "next\xc2\x85line", "next\\u0085line"},
      {"not UTF-8", "latin\xe9-\xff", "latin\\xE9-\\xFF"},
      {"escape sequence", "red\x1b[31m", "red\\x1B[31m"},
  };
  return names;
}

// The text a tip shows: a tip that looks like markup is taken as rich text.
QString ShownTip(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument doc;
  doc.setHtml(tip);
  return doc.toPlainText();
}

// No character that would move, hide or reorder text: controls (C0, DEL, C1), the bidirectional
// controls, and no replacement character standing for a byte that is not UTF-8.
bool Harmless(const QString& text, bool lineBreaksAllowed = false) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (lineBreaksAllowed && u == u'\n') continue;
    if (u < 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f)) return false;
    if ((u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069) || u == 0x200e ||
        u == 0x200f || u == 0x061c || u == 0xfffd)
      return false;
  }
  return true;
}

TEST(WindowShownNames, DisplayTextEscapesEachHostileName) {
  for (const Hostile& h : HostileNames()) {
    EXPECT_EQ(ui::DisplayText("/d/" + h.name), "/d/" + h.shownName) << h.label;
    EXPECT_TRUE(Harmless(ui::DisplayText(h.name))) << h.label;
    // A message keeps its own lines but escapes the names it is told of, line breaks and all.
    const std::string path = "/d/" + h.name;
    const std::string text = "Couldn't compare\n" + path + "\nwith\n/d/kept";
    EXPECT_EQ(ui::MessageText(text, {path, "/d/kept"}),
              "Couldn't compare\n/d/" + h.shownName + "\nwith\n/d/kept")
        << h.label;
    EXPECT_TRUE(Harmless(ui::MessageText(text, {path}), true)) << h.label;
  }
  // Harmless names, and the texts typed into boxes, are untouched.
  EXPECT_EQ(ui::DisplayText("/d/caf\xc3\xa9 \\ x"), QString::fromUtf8("/d/caf\xc3\xa9 \\ x"));
  for (const Hostile& h : HostileNames())
    EXPECT_EQ(ui::BytesFromText(ui::TextFromBytes(h.name)), h.name) << h.label;
}

// Each hostile name as a symbolic link's target and as a file of its own: the rows, the row
// tips, the list's tip and status hint, the group row and the information panel.
TEST(WindowShownNames, ListsTipsAndInformationShowThemEscaped) {
  TempDir dir;
  auto form = MakeForm(dir);
  engine::SearchResult& eng = form->Result();
  const std::vector<Hostile>& names = HostileNames();
  for (const Hostile& h : names) {
    const std::string target = dir.write(h.name, "x");
    AddEntry(eng, target);
    AddEntry(eng, dir / ("link " + h.name), 1, engine::kSymlink, target);
  }
  const int rows = static_cast<int>(eng.FileRecords.size());
  for (int i = 0; i < rows; ++i) {
    form->EqualFiles().Append(i);
    form->Groups().Append(i + 1);
  }
  form->FlushDisplay();
  ui::EqualFilesModel& m = form->EqualFiles();
  ui::GroupListModel& g = form->Groups();
  const QString shownDir = QString::fromStdString(dir.path());
  for (size_t k = 0; k < names.size(); ++k) {
    const Hostile& h = names[k];
    const int fileRow = static_cast<int>(2 * k), linkRow = fileRow + 1;
    // Every column of both lists' rows: nothing raw; the name is there in its escaped form.
    QString equalText, groupText;
    for (int c = 0; c < m.columnCount(); ++c) {
      const QString cell = m.data(m.index(fileRow, c), Qt::DisplayRole).toString();
      EXPECT_TRUE(Harmless(cell)) << h.label << " column " << c;
      equalText += cell + u'|';
    }
    for (int c = 0; c < g.columnCount(); ++c) {
      const QString cell = g.data(g.index(fileRow, c), Qt::DisplayRole).toString();
      EXPECT_TRUE(Harmless(cell)) << h.label << " column " << c;
      groupText += cell + u'|';
    }
    EXPECT_TRUE(equalText.contains(h.shownName)) << h.label << ": " << equalText.toStdString();
    EXPECT_TRUE(groupText.contains(h.shownName)) << h.label << ": " << groupText.toStdString();

    // The link's row tip names its target, escaped.
    const QString rowTip = ShownTip(m.data(m.index(linkRow, 0), Qt::ToolTipRole).toString());
    EXPECT_EQ(rowTip, shownDir + "/" + h.shownName) << h.label;
    EXPECT_TRUE(Harmless(rowTip)) << h.label;

    // The link selected: the list's tip and hint, and the information panel.
    std::vector<bool> selected(static_cast<size_t>(rows), false);
    selected[static_cast<size_t>(linkRow)] = true;
    form->SelectEqualRows(selected);
    EXPECT_EQ(ShownTip(form->EqualFilesView->toolTip()), shownDir + "/" + h.shownName) << h.label;
    EXPECT_EQ(form->EqualFilesView->statusTip(), shownDir + "/" + h.shownName) << h.label;
    const QString info = form->FileInfoText->toPlainText();
    EXPECT_TRUE(info.startsWith(shownDir + "/link " + h.shownName + "\n"))
        << h.label << ": " << info.toStdString();
    EXPECT_TRUE(info.contains("\n" + shownDir + "/" + h.shownName + "\n")) << h.label;
    EXPECT_TRUE(Harmless(info, true)) << h.label;
  }
}

// A path the search cannot read, named with hostile characters: the list of paths not read
// and the summary's tip show it escaped.
TEST(WindowShownNames, PathsNotReadShowEscaped) {
  TempDir dir;
  auto form = MakeForm(dir);
  std::vector<std::string> roots;
  for (const Hostile& h : HostileNames()) roots.push_back(dir / ("gone " + h.name));
  std::string text;
  for (const std::string& r : roots) text += (text.empty() ? "" : ";") + r;
  form->Host().SetDirectoryHistory({text});
  RunSearch(*form);
  ASSERT_EQ(form->Result().Unreadable.size(), roots.size());
  QStringList listed;
  form->ShowList = [&](const QString&, const QString&, const QStringList& lines) {
    listed = lines;
  };
  form->UnreadableButton->click();
  ASSERT_EQ(listed.size(), static_cast<qsizetype>(roots.size()));
  const QString tip = ShownTip(form->SummaryLine->toolTip());
  for (size_t k = 0; k < roots.size(); ++k) {
    const Hostile& h = HostileNames()[k];
    const QString shown = QString::fromStdString(dir.path()) + "/gone " + h.shownName;
    EXPECT_TRUE(listed[static_cast<qsizetype>(k)].startsWith(shown + ": "))
        << h.label << ": " << listed[static_cast<qsizetype>(k)].toStdString();
    EXPECT_TRUE(Harmless(listed[static_cast<qsizetype>(k)])) << h.label;
    EXPECT_TRUE(tip.contains(shown)) << h.label;
  }
  EXPECT_TRUE(Harmless(tip, true));
}

// A message box that names a file (an action refused) escapes the name, line breaks and all,
// but keeps its own lines; the action went to the file by its own bytes (still there).
TEST(WindowShownNames, MessagesNameFilesEscaped) {
  for (const Hostile& h : HostileNames()) {
    TempDir dir;
    auto form = MakeForm(dir);
    const std::string kept = dir.write("a/" + h.name, "same");
    const std::string copy = dir.write("b/" + h.name, "same");
    form->Host().SetDirectoryHistory({dir.path()});
    std::vector<QString> messages;
    form->AskUser = [&](const QString&, const QString& text, actions::Buttons) {
      messages.push_back(text);
      return actions::Answer::Yes;
    };
    RunSearch(*form);
    ASSERT_EQ(form->Groups().Count(), 1) << h.label;
    form->SelectEqualRows({false, true});
    // Changed since the search: the delete is refused with a message naming the file.
    dir.write("b/" + h.name, "diff");
    form->DeleteAction->trigger();
    WaitForAction(*form);
    ASSERT_FALSE(messages.empty()) << h.label;
    bool named = false;
    for (const QString& text : messages) {
      EXPECT_TRUE(Harmless(text, true)) << h.label << ": " << text.toStdString();
      named = named || text.contains(QString::fromStdString(dir.path()) + "/b/" + h.shownName);
    }
    EXPECT_TRUE(named) << h.label << ": " << messages.front().toStdString();
    EXPECT_TRUE(platform::FileExists(copy)) << h.label;
    EXPECT_TRUE(platform::FileExists(kept)) << h.label;
  }
}

}  // namespace
}  // namespace tspot::test
