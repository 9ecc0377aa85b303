// The directory box's own convention: several folders in one text separated by ";". The window
// cuts the text into the roots it hands the engine, and records the text as typed in its
// history.
#include <gtest/gtest.h>

#include <QComboBox>

#include "tests/ui/FormFixture.h"
#include "ui/DirectoryText.h"
#include "ui/PathText.h"
#include "ui/WindowHost.h"

namespace tspot::test {
namespace {

using V = std::vector<std::string>;

TEST(DirectoryText, CutAtEverySemicolonDroppingEmptyPieces) {
  EXPECT_EQ(ui::SplitDirectoryText("/a;;/b;"), (V{"/a", "/b"}));
  EXPECT_EQ(ui::SplitDirectoryText(";/a; /b"), (V{"/a", " /b"}));
  EXPECT_EQ(ui::SplitDirectoryText(";;"), V{});
  EXPECT_EQ(ui::SplitDirectoryText(""), V{});
  EXPECT_EQ(ui::KeepFoldersFromText("/k/;;/m/../n"), (V{"/k/", "/n"}));
}

// The text is recorded as typed (one trailing "/" dropped, unless it is a whole root), and
// every root it names is searched, in order.
TEST(DirectoryText, TheWindowSplitsItsTextAndRecordsItAsTyped) {
  TempDir dir;
  dir.write("a/x.txt", "1");
  dir.write("b/y.txt", "22");
  struct Case {
    std::string text, history;
    std::vector<std::string> files;  // the catalogue, in its order
  };
  const Case cases[] = {
      {dir / "a/", dir / "a", {dir / "a/x.txt"}},
      // The last character is ";": the text is kept unchanged.
      {dir / "a;;" + dir / "b;", dir / "a;;" + dir / "b;", {dir / "a/x.txt", dir / "b/y.txt"}},
      {dir / "b;" + dir / "a", dir / "b;" + dir / "a", {dir / "a/x.txt", dir / "b/y.txt"}},
  };
  for (const Case& c : cases) {
    auto form = MakeForm(dir);
    form->DirectoryBox->setEditText(ui::TextFromBytes(c.text));
    EXPECT_EQ(form->Host().Roots(), ui::SplitDirectoryText(c.text)) << c.text;
    RunSearch(*form);
    // (The window's settings keep the history of the cases before.)
    EXPECT_EQ(form->Host().DirectoryHistory().front(), c.history) << c.text;
    EXPECT_EQ(form->Host().DirectoryText(), c.history) << c.text;
    V files;
    for (const auto& f : form->Result().FileRecords) files.push_back(f.Path());
    EXPECT_EQ(files, c.files) << c.text;
  }
}

// An empty text does nothing at all: no history, no reset. A text of ";" alone is recorded
// and searched, and finds nothing.
TEST(DirectoryText, AnEmptyTextDoesNothing) {
  TempDir dir;
  auto form = MakeForm(dir);
  form->Host().SetDirectoryHistory({"keep"});
  form->DirectoryBox->setEditText("");
  AddEntry(form->Result(), dir.write("seen", "x"));
  RunSearch(*form);
  EXPECT_EQ(form->Host().DirectoryHistory(), V{"keep"});
  EXPECT_EQ(form->Result().FileRecords.size(), 1u);

  form->DirectoryBox->setEditText(";;");
  AddEntry(form->Result(), dir / "seen");
  RunSearch(*form);
  EXPECT_EQ(form->Host().DirectoryHistory(), (V{";;", "keep"}));
  EXPECT_TRUE(form->Result().FileRecords.empty());
}

}  // namespace
}  // namespace tspot::test
