// The directory input: the folder dialog with the append question, files and folders dropped
// on the window, and the completion of directory names. Dialogs are answered by the test.
#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <deque>

#include "tests/ui/FormFixture.h"
#include "ui/Dialogs.h"
#include "ui/DirCompleter.h"
#include "ui/PathText.h"

namespace tspot::test {
namespace {

using actions::Answer;
using actions::Buttons;
using ui::MainWindow;

struct Asked {
  QString caption, text;
  Buttons buttons;
};

// Answers the window's questions from a queue and keeps what was asked.
struct Questions {
  std::deque<Answer> answers;
  std::vector<Asked> asked;
  // The handler captures this, so the Questions object has to stay in place, neither moved nor
  // destroyed, for as long as the window may ask something.
  void Install(MainWindow& form) {
    form.AskUser = [this](const QString& c, const QString& t, Buttons b) {
      asked.push_back({c, t, b});
      // A question no case planned for fails the test but still gets Cancel, because front() on an
      // empty deque is undefined behaviour. An answer left over raises no failure here, which is
      // why the tests also count what was asked.
      if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << t.toStdString();
        return Answer::Cancel;
      }
      const Answer a = answers.front();
      answers.pop_front();
      return a;
    };
  }
};

void ExpectAppendQuestion(const Asked& q) {
  EXPECT_EQ(q.caption, QStringLiteral("Echoframe"));
  EXPECT_EQ(q.text, QStringLiteral("Append to the list?"));
  EXPECT_EQ(q.buttons, Buttons::YesNoCancel);
}

TEST(DirectoryInput, BrowseOpensOnTheFirstRootAndAsksToAppend) {
  // The dialog starts on the text before the first ";": "/a;/b" opens on "/a". Yes then joins the
  // choice on as "/a;/b;/c", No leaves just "/c" and Cancel keeps the old text. A ";" in first
  // position cuts nothing off, so ";/a" is handed over whole.
  struct Case {
    const char* text;
    const char* initial;
    std::optional<Answer> answer;  // none: no question is asked
    const char* result;
  } cases[] = {
      {"/a;/b", "/a", Answer::Yes, "/a;/b;/c"}, {"/a;/b", "/a", Answer::No, "/c"},
      {"/a;/b", "/a", Answer::Cancel, "/a;/b"}, {"", "", std::nullopt, "/c"},
      {";/a", ";/a", Answer::Yes, ";/a;/c"},    {"/only", "/only", Answer::No, "/c"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto form = MakeForm(dir);
    Questions q;
    q.Install(*form);
    // An empty box has no list to append to. Its case queues no answer, so a question asked there
    // would be reported by the handler.
    if (c.answer) q.answers.push_back(*c.answer);
    std::vector<std::pair<QString, std::string>> dialogs;
    form->ChooseFolder = [&](const QString& title, const std::string& initial) {
      dialogs.emplace_back(title, initial);
      return std::optional<std::string>("/c");
    };
    form->DirectoryBox->setEditText(QString::fromUtf8(c.text));
    // One catalogue entry: a reset would empty the catalogue.
    AddEntry(form->Result(), dir.write("seen", "x"));
    form->BrowseAction->trigger();
    // A fatal check, since the next lines index the first dialog. The same holds for the count of
    // questions below.
    ASSERT_EQ(dialogs.size(), 1u) << c.text;
    EXPECT_EQ(dialogs[0].first, QStringLiteral("Select directory"));
    EXPECT_EQ(dialogs[0].second, c.initial) << c.text;
    ASSERT_EQ(q.asked.size(), c.answer ? 1u : 0u) << c.text;
    if (c.answer) ExpectAppendQuestion(q.asked[0]);
    EXPECT_EQ(form->DirectoryBox->currentText().toStdString(), c.result) << c.text;
    EXPECT_EQ(form->Result().FileRecords.size(), 1u) << "no reset: " << c.text;
  }
}

TEST(DirectoryInput, CancelledBrowseChangesNothing) {
  TempDir dir;
  auto form = MakeForm(dir);
  Questions q;
  q.Install(*form);
  // An empty optional stands for a dialog closed without a choice. No answer is queued either, so
  // the append question must not come up.
  form->ChooseFolder = [](const QString&, const std::string&) {
    return std::optional<std::string>();
  };
  form->DirectoryBox->setEditText("/a");
  form->BrowseAction->trigger();
  EXPECT_EQ(form->DirectoryBox->currentText(), QStringLiteral("/a"));
  EXPECT_TRUE(q.asked.empty());
}

// Sends a drop of these files to `target` as the desktop does, then lets the window answer.
void Drop(QWidget* target, const std::vector<std::string>& paths) {
  // The events only point at this data, so it has to live until the events waiting at the end of
  // the function have been handled.
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& p : paths) urls << ui::FileUrlOf(p);
  data.setUrls(urls);
  // Files from a desktop often carry a plain text form as well, which a line edit would insert by
  // itself. This text would show up in the box if the drop were treated as text.
  data.setText(QStringLiteral("not to be typed in"));
  const QPointF at(5, 5);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers at once and leaves the event with the caller, so its accepted flag can be
  // read straight after. The enter event goes first, as in a real drag, where a drop follows only
  // on an accepted enter.
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  EXPECT_TRUE(drop.isAccepted());
  // Whatever the window puts off until the drop event has returned runs here, so the callers can
  // check the boxes right after Drop.
  QCoreApplication::processEvents();
}

TEST(DirectoryInput, DroppedFoldersAndFiles) {
  TempDir dir;
  const std::string photos = dir.mkdir("photos");
  const std::string report = dir.write("docs/report.pdf", "%PDF");
  const std::string notes = dir.write("docs/notes.txt", "n");
  const std::string bare = dir.write("docs/README", "r");
  // A lone E9 byte is not valid UTF-8. The name has to survive the way into the box and back as
  // bytes, so the expected texts are byte strings and the box is filled through TextFromBytes.
  const std::string odd = dir.mkdir("caf\xE9");
  // A folder adds itself and leaves the mask at "*.jpg". A file adds the folder it lies in and
  // sets the mask from its extension, the last file deciding: report.pdf and then notes.txt give
  // "*.txt". Their common folder is added once for each file, with no merging of duplicates.
  // Appending to an empty box puts no ";" in front.
  struct Case {
    const char* name;
    std::string before;
    std::vector<std::string> dropped;
    Answer answer;
    std::string text;
    QString mask;
  } cases[] = {
      {"folder on an empty box", "", {photos}, Answer::Yes, photos, "*.jpg"},
      {"file, replacing", "/x", {report}, Answer::No, dir / "docs", "*.pdf"},
      {"two files of one folder",
       "/x",
       {report, notes},
       Answer::Yes,
       "/x;" + dir / "docs" + ";" + dir / "docs",
       "*.txt"},
      {"file without extension", "", {bare}, Answer::Yes, dir / "docs", "*"},
      {"cancel", "/x", {photos}, Answer::Cancel, "/x", "*.jpg"},
      {"a name that is not UTF-8", "/x", {odd}, Answer::Yes, "/x;" + odd, "*.jpg"},
      {"a name that is gone counts as a file",
       "",
       {dir / "gone/old.doc"},
       Answer::No,
       dir / "gone",
       "*.doc"},
  };
  for (const Case& c : cases) {
    auto form = MakeForm(dir);
    Questions q;
    q.Install(*form);
    q.answers.push_back(c.answer);
    // The cases share one directory and so one settings file; emptying the history gives each
    // window the same start.
    form->Host().SetDirectoryHistory({});
    form->DirectoryBox->setEditText(ui::TextFromBytes(c.before));
    form->MaskBox->setEditText("*.jpg");
    AddEntry(form->Result(), dir.write("seen", "x"));
    Drop(form.get(), c.dropped);
    // One question covers the whole drop, however many files it holds. Unlike browsing, a drop
    // asks even when the box is empty.
    ASSERT_EQ(q.asked.size(), 1u) << c.name;
    ExpectAppendQuestion(q.asked[0]);
    EXPECT_EQ(form->Host().DirectoryText(), c.text) << c.name;
    EXPECT_EQ(form->MaskBox->currentText(), c.mask) << c.name;
    EXPECT_EQ(form->Result().FileRecords.size(), 1u) << "no reset: " << c.name;
    EXPECT_EQ(form->Result().TotalEntries, 1) << c.name;  // nor a search
  }
}

TEST(DirectoryInput, FilesDroppedOnATextBoxGoToTheWindow) {
  TempDir dir;
  const std::string photos = dir.mkdir("photos");
  auto form = MakeForm(dir);
  Questions q;
  q.Install(*form);
  q.answers.push_back(Answer::No);
  form->MaskBox->setEditText("*.*");
  // The drop goes to the inner line edit, the widget that would otherwise take the text for
  // itself. The mask must stay "*.*", and the folder must land in the directory box.
  Drop(form->MaskBox->lineEdit(), {photos});
  EXPECT_EQ(form->Host().DirectoryText(), photos);
  EXPECT_EQ(form->MaskBox->currentText(), QStringLiteral("*.*"));
}

// The proposals for `prefix` once the folder has been read (the model reads on its own thread).
QStringList Proposals(ui::DirCompleter& completer, const QString& prefix, int expected) {
  completer.setCompletionPrefix(prefix);
  // Waits at most 200 times 25 ms, about five seconds, and then goes on with what is there, so a
  // missing proposal shows as a differing list and not as a hang. The prefix is set again after
  // each wait to match against the rows read meanwhile.
  for (int i = 0; i < 200 && completer.completionCount() < expected; ++i) {
    QTest::qWait(25);
    completer.setCompletionPrefix(prefix);
  }
  QStringList out;
  // The current index belongs to the completion model, while pathFromIndex expects one of the
  // source model, hence the mapping. setCurrentRow returns false past the last row, which ends the
  // loop.
  auto* proxy = qobject_cast<QAbstractProxyModel*>(completer.completionModel());
  for (int r = 0; proxy && completer.setCurrentRow(r); ++r)
    out << completer.pathFromIndex(proxy->mapToSource(completer.currentIndex()));
  return out;
}

TEST(DirectoryInput, CompletionProposesDirectoriesOfTheRootBeingTyped) {
  TempDir dir;
  // Only alpha and alps may be proposed for "al": alfile is a file, .alhidden begins with a dot,
  // beta does not match, and inner lies one level deeper.
  dir.mkdir("alpha");
  dir.mkdir("alps/inner");
  dir.write("alfile", "f");
  dir.mkdir(".alhidden");
  dir.mkdir("beta");
  auto form = MakeForm(dir);
  auto* completer = dynamic_cast<ui::DirCompleter*>(form->DirectoryBox->lineEdit()->completer());
  ASSERT_NE(completer, nullptr);
  const QString base = QString::fromStdString(dir.path());
  QStringList got = Proposals(*completer, base + "/al", 2);
  // The order in which the model lists the folders is not part of the test.
  got.sort();
  EXPECT_EQ(got, QStringList({base + "/alpha", base + "/alps"}));
  // After a ";" only the last root is completed; the roots before it stay.
  got = Proposals(*completer, "/first;" + base + "/be", 1);
  EXPECT_EQ(got, QStringList({"/first;" + base + "/beta"}));
}

}  // namespace
}  // namespace tspot::test
