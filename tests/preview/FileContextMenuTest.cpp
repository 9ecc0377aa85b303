/*
 * Builds context menus for real files in a temporary folder and runs their entries, judging them
 * by the clipboard or by a marker file that the test application leaves. Paths pass through
 * AcceptedPaths, which drops what is missing or unwanted, then ContextMenuEntries turns the rest
 * into entries, and RunMenuEntry takes one entry together with the paths. Files are looked at
 * again when an entry runs, so a menu may outlive them. The clipboard belongs to the whole
 * process, so the tests that read it put something there first.
 */
#include "preview/FileContextMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>

#include "tests/preview/QtEnvironment.h"
#include "tests/preview/TestUtil.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::preview;
using tspot::test::ReadFile;
using tspot::test::TempDir;
using tspot::test::WaitFor;

const char kTestApp[] = "tspot-test-viewer.desktop";

// Leaves out the "Open with" entries, whose number depends on the applications registered for the
// file type, so that the fixed commands can be compared as one exact list, order included.
std::vector<MenuEntry::Command> Commands(const std::vector<MenuEntry>& entries) {
  std::vector<MenuEntry::Command> out;
  for (const auto& e : entries)
    if (e.command != MenuEntry::kOpenWith) out.push_back(e.command);
  return out;
}

// Finds the entry by its application id and then checks its label, so an entry with the right id
// and a wrong text counts as not offered.
bool OffersTestApp(const std::vector<MenuEntry>& entries) {
  for (const auto& e : entries)
    if (e.command == MenuEntry::kOpenWith && e.appId == kTestApp)
      return e.text == "Open with Test Viewer";
  return false;
}

TEST(FileContextMenu, AcceptPath) {
  TempDir dir;
  const std::string a = dir.write("a.txt", "a");
  const std::string other = dir.write("sub/b.txt", "b");
  const std::string folder = dir.mkdir("folder");
  struct Case {
    int index;
    std::string path;
    int flags;
    int accepted;
  };
  // Every case has `a` as the first path. Index 0 is the first path itself and has no folder to
  // agree with; at index 1 the folder must match that of `a` unless kAnyFolder is given. So
  // sub/b.txt is refused with flags 0 and accepted with kAnyFolder.
  const Case cases[] = {
      {0, a, kAnyFolder, 1},      {0, dir / "gone", kAnyFolder, 0},
      {0, folder, kAnyFolder, 0}, {0, folder, kAcceptDirs, 1},
      {0, a, kOnlyDirs, 0},       {0, folder, kOnlyDirs, 1},  // implies folders
      {1, other, 0, 0},                                      // another folder than the first path's
      {1, other, kAnyFolder, 1},  {1, dir / "c.txt", 0, 0},  // same folder, but missing
  };
  for (const auto& c : cases)
    EXPECT_EQ(AcceptPath(c.index, a, c.path, c.flags), c.accepted) << c.path << " " << c.flags;
}

TEST(FileContextMenu, OneFile) {
  TempDir dir;
  const std::string a = dir.write("a.txt", "alpha");
  const auto entries = ContextMenuEntries(AcceptedPaths({a}, kAnyFolder));
  EXPECT_EQ(Commands(entries),
            (std::vector<MenuEntry::Command>{MenuEntry::kOpen, MenuEntry::kOpenFolder,
                                             MenuEntry::kCopyPaths, MenuEntry::kTrash}));
  // front() on an empty vector is undefined, so the test has to stop here rather than go on after
  // a failure.
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front().text, "&Open");
  EXPECT_TRUE(entries.front().enabled);  // text/plain has a default application
  EXPECT_TRUE(OffersTestApp(entries));
  // The exact command list above already demands a copy entry, so this loop cannot pass merely
  // because there is none.
  for (const auto& e : entries) {
    if (e.command == MenuEntry::kCopyPaths) {
      EXPECT_EQ(e.text, "&Copy path");
    }
  }
}

TEST(FileContextMenu, SeveralFiles) {
  TempDir dir;
  const std::string a = dir.write("a.txt", "alpha");
  const std::string b = dir.write("b.txt", "beta");
  // The length is given because the data begins with a zero byte; without it the string would be
  // empty.
  const std::string bin = dir.write("c.bin", std::string("\x00\x01\x02\xff", 4));

  auto texts = ContextMenuEntries(AcceptedPaths({a, b}, kAnyFolder));
  EXPECT_TRUE(OffersTestApp(texts));
  for (const auto& e : texts) {
    if (e.command == MenuEntry::kCopyPaths) {
      EXPECT_EQ(e.text, "&Copy paths");
    }
  }

  // Only applications for every file's type are offered; a file without a default application
  // disables "Open".
  auto mixed = ContextMenuEntries(AcceptedPaths({a, bin}, kAnyFolder));
  EXPECT_FALSE(OffersTestApp(mixed));
  ASSERT_FALSE(mixed.empty());
  EXPECT_EQ(mixed.front().command, MenuEntry::kOpen);
}

TEST(FileContextMenu, VanishedFiles) {
  TempDir dir;
  const std::string a = dir.write("a.txt", "alpha");
  const std::string gone = dir / "gone.txt";
  EXPECT_EQ(AcceptedPaths({gone, a, gone}, kAnyFolder), std::vector<std::string>{a});
  EXPECT_TRUE(AcceptedPaths({gone}, kAnyFolder).empty());
  EXPECT_TRUE(ContextMenuEntries({}).empty());
  EXPECT_FALSE(ShowFileContextMenu({gone}, nullptr));  // no menu at all

  // A file that vanishes between the menu and the command is left out; with none left,
  // nothing runs.
  const auto entries = ContextMenuEntries({a});
  ASSERT_EQ(::unlink(a.c_str()), 0);
  // A known text is put on the clipboard first, so a copy command that ran in spite of the missing
  // file would show as a change.
  QApplication::clipboard()->setText("before");
  for (const auto& e : entries) EXPECT_FALSE(RunMenuEntry(e, {a})) << e.text.toStdString();
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

TEST(FileContextMenu, CopyPaths) {
  TempDir dir;
  const std::string a = dir.write("a.txt", "alpha");
  const std::string odd = dir.write("b\xff.txt", "beta");
  const std::string gone = dir / "gone";
  // The entry is made by hand, since running it needs no menu. The missing path in the middle is
  // skipped without failing the command, which leaves two URLs for three paths.
  ASSERT_TRUE(RunMenuEntry({MenuEntry::kCopyPaths, "&Copy paths", {}, true}, {a, gone, odd}));
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  // Text cannot carry the byte FF: it turns into U+FFFD on both sides of the comparison, so the
  // real name survives only in the URL.
  EXPECT_EQ(data->text(), QString::fromStdString(a) + "\n" + QString::fromUtf8(odd.c_str()));
  ASSERT_EQ(data->urls().size(), 2);
  // The URL keeps the byte that is not UTF-8.
  EXPECT_TRUE(data->urls()[1].toEncoded().endsWith("/b%FF.txt"));
}

TEST(FileContextMenu, OpenRunsTheDefaultApplication) {
  TempDir dir;
  const std::string a = dir.write("a.txt", "opened by the default application");
  const auto entries = ContextMenuEntries({a});
  ASSERT_FALSE(entries.empty());
  ::unlink(tspot::test::OpenedMarker().c_str());
  ASSERT_TRUE(RunMenuEntry(entries.front(), {a}));
  // The application runs as a process of its own and may write after RunMenuEntry has returned.
  // The marker was removed beforehand, so content from an earlier run cannot end the wait.
  ASSERT_TRUE(WaitFor([] { return ReadFile(tspot::test::OpenedMarker()).size() > 0; }));
  // The marker repeats the text of a.txt, which shows that the application received this file and
  // was not merely started.
  EXPECT_EQ(ReadFile(tspot::test::OpenedMarker()), "opened by the default application");
}

}  // namespace
