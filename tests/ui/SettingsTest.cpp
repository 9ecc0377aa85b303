// Start-up and shutdown of the window: defaults, the settings round trip, the screen clamp,
// the histories, and how stored values are read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>

#include "settings/IniFile.h"
#include "tests/ui/FormFixture.h"

namespace tspot::test {
namespace {

using ui::MainWindow;

// The bar-joined string checks the number, text and order of a box's items in one comparison; an
// empty box gives an empty string.
QString Items(const QComboBox* box) {
  QStringList l;
  for (int i = 0; i < box->count(); ++i) l << box->itemText(i);
  return l.join('|');
}

TEST(WindowSettings, FirstStartWithoutSettingsFile) {
  // The folder is declared before the window, so it is destroyed after it: the window writes its
  // settings on destruction and needs the folder until then.
  TempDir dir;
  auto form = MakeForm(dir);
  for (QCheckBox* c : {form->UseTrashCheck, form->AutoAdvanceCheck, form->SubfoldersCheck,
                       form->SkipLinkCheck, form->PreviewCheck})
    EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
  for (QCheckBox* c : {form->IgnoreLinksCheck, form->PreviewAllCheck, form->IncludeEmptyCheck,
                       form->SameNameCheck})
    EXPECT_FALSE(c->isChecked()) << c->text().toStdString();
  EXPECT_FALSE(form->IgnoreLinksCheck->isEnabled());  // links are not examined
  EXPECT_TRUE(form->PreviewAllCheck->isEnabled());    // the preview is on
  EXPECT_TRUE(form->UseCacheAction->isChecked());
  // The menu item and the host's flag are checked apart, because a start-up that set only the item
  // would leave the search with a different setting from the one shown.
  EXPECT_TRUE(form->Host().UseContentsCache());
  EXPECT_EQ(form->DirectoryBox->count(), 0);
  EXPECT_EQ(form->MaskBox->count(), 0);
  EXPECT_TRUE(form->DirectoryBox->currentText().isEmpty());
  EXPECT_TRUE(form->CompareFirstEdit->text().isEmpty());
  // After the start-up passes and the reset.
  EXPECT_TRUE(form->SearchAction->isEnabled());
  EXPECT_TRUE(form->BrowseAction->isEnabled());
  EXPECT_FALSE(form->CancelSearchAction->isEnabled());
  EXPECT_FALSE(form->FindAllAction->isEnabled());  // no directory text
  for (QAction* a : {form->NextGroupAction, form->PreviousGroupAction, form->RefreshGroupAction,
                     form->RemoveGroupAction, form->ClearGroupsAction, form->OpenFolderAction,
                     form->DeleteAction, form->ContextMenuAction, form->CopyOriginalAction,
                     form->HardLinkAction, form->SymlinkAction, form->ShortcutAction,
                     form->DeleteAllAction, form->CopyOriginalAllAction})
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  // Read at the start, written once at the end.
  EXPECT_TRUE(ReadFile(dir / "tspot.ini").empty());
  // Destroying the window is what saves the settings. The tests below rely on this by closing a
  // scope and then reading the file.
  form.reset();
  EXPECT_FALSE(ReadFile(dir / "tspot.ini").empty());
}

// These windows are made without the fixture's MakeForm, so that they find the settings file
// themselves through XDG_CONFIG_HOME.
TEST(WindowSettings, RoundTripThroughTheDefaultFile) {
  TempDir dir;
  const std::string config = dir.mkdir("config");
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // The old value is copied before setenv, which may invalidate the string that getenv returned.
  // Afterwards the pointer serves only to tell an unset variable from an empty one.
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  {
    MainWindow form;
    EXPECT_EQ(form.SettingsFile(), config + "/Orlivane/tspot.ini");
    form.move(30, 40);
    form.resize(700, 560);
    // The check boxes and the cache item get the opposite of their first-start state, so a value
    // that was not saved or not read shows up as the default. AutoAdvanceCheck is left alone, to
    // show that an untouched option keeps its value.
    form.UseTrashCheck->setChecked(false);
    form.SkipLinkCheck->setChecked(false);
    form.IgnoreLinksCheck->setChecked(true);
    form.SameNameCheck->setChecked(true);
    form.PreviewCheck->setChecked(false);
    form.UseCacheAction->setChecked(false);
    form.CompareFirstEdit->setText("5");
    // The second entry contains a semicolon and must come back as one item, not be split into
    // "/srv/a" and "/x".
    form.Host().SetDirectoryHistory({"/srv/b", "/srv/a;/x"});
    form.Host().SetMaskHistory({"*.jpg", "*.png"});
  }
  {
    MainWindow form;
    EXPECT_EQ(form.x(), 30);
    EXPECT_EQ(form.y(), 40);
    EXPECT_EQ(form.width(), 700);
    EXPECT_EQ(form.height(), 560);
    EXPECT_FALSE(form.UseTrashCheck->isChecked());
    EXPECT_TRUE(form.AutoAdvanceCheck->isChecked());
    EXPECT_FALSE(form.SkipLinkCheck->isChecked());
    EXPECT_TRUE(form.IgnoreLinksCheck->isChecked());
    // The box is disabled on a first start. It is enabled here because SkipLinkCheck was saved
    // unchecked, so start-up must apply the dependency after reading both values.
    EXPECT_TRUE(form.IgnoreLinksCheck->isEnabled());
    EXPECT_TRUE(form.SameNameCheck->isChecked());
    EXPECT_FALSE(form.PreviewCheck->isChecked());
    // The opposite dependency: with the preview saved as off, the option that refines it is
    // disabled.
    EXPECT_FALSE(form.PreviewAllCheck->isEnabled());
    EXPECT_EQ(form.CompareFirstEdit->text(), "5");
    EXPECT_FALSE(form.UseCacheAction->isChecked());
    EXPECT_FALSE(form.Host().UseContentsCache());
    EXPECT_EQ(Items(form.DirectoryBox), "/srv/b|/srv/a;/x");
    // The box opens with its newest entry, which is the first item of the history.
    EXPECT_EQ(form.DirectoryBox->currentText(), "/srv/b");
    EXPECT_EQ(Items(form.MaskBox), "*.jpg|*.png");
    EXPECT_EQ(form.MaskBox->currentText(), "*.jpg");
  }
  settings::IniFile ini(config + "/Orlivane/tspot.ini");
  // The fallback "?" matches none of the expected texts, so a missing key fails instead of passing
  // by accident.
  EXPECT_EQ(ini.ReadString("Options", "last", "?"), "/srv/b");
  EXPECT_EQ(ini.ReadString("Options", "Mask", "?"), "*.jpg");
  EXPECT_EQ(ini.ReadString("Directories", "1", "?"), "/srv/a;/x");
  // A cleared box is stored as 0. The fallback 7 is neither 0 nor 1, so a missing key cannot be
  // taken for a stored false.
  EXPECT_EQ(ini.ReadInteger("Options", "recycle", 7), 0);
  // The checks above are EXPECT, not ASSERT, so a failure still reaches this point and later tests
  // in the process get their environment back.
  if (old)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(WindowSettings, WritesEveryKeyInOrder) {
  TempDir dir;
  // The window is made and destroyed at once, so the file holds just what an untouched window
  // saves.
  MakeForm(dir).reset();
  std::vector<std::string> keys;
  settings::IniFile ini(dir / "tspot.ini");
  ASSERT_TRUE(ini.ReadSection("Options", keys));
  // Comparing the whole list makes a missing, extra or moved key fail. A new option has to be
  // added here at the position where the window writes it.
  const std::vector<std::string> expected{"x",
                                          "y",
                                          "cx",
                                          "cy",
                                          "Info height",
                                          "Left width",
                                          "recycle",
                                          "auto",
                                          "subdirectories",
                                          "Ignore links",
                                          "Do not check links",
                                          "Preview all",
                                          "Include empty",
                                          "Same name",
                                          "View",
                                          "Include hidden",
                                          "Only across",
                                          "Mb",
                                          "Min size",
                                          "Max size",
                                          "Exclude",
                                          "Contents cache",
                                          "last",
                                          "Mask",
                                          "Keep",
                                          "Keep rule"};
  EXPECT_EQ(keys, expected);
}

TEST(WindowSettings, InfoHeightIsRestored) {
  TempDir dir;
  {
    auto form = MakeForm(dir, IniText({"[Options]", "cx=760", "cy=560", "Info height=200"}));
    // The layout gives the panes their final heights once the window is shown, so the height is
    // read only after this.
    form->show();
    EXPECT_EQ(form->FileInfoPane->height(), 200);
  }
  settings::IniFile ini(dir / "tspot.ini");
  // Saving again without touching the splitter must give the same number, or the pane would creep
  // a little with each start.
  EXPECT_EQ(ini.ReadInteger("Options", "Info height", 0), 200);
}

TEST(WindowSettings, GeometryIsKeptOnTheScreen) {
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  // Measured from a throwaway window, since the minimum depends on the fonts and style of the
  // machine running the tests.
  QSize least;  // the smallest size the layout allows
  {
    TempDir dir;
    auto form = MakeForm(dir);
    // minimumSize is the limit set explicitly and minimumSizeHint the one the layout works out;
    // expandedTo takes the larger of the two for width and height separately.
    least = form->minimumSize().expandedTo(form->minimumSizeHint());
  }
  // Slightly above the minimum, so that a stored size which is ignored cannot be mistaken for one
  // that was clamped.
  const int w = least.width() + 8, h = least.height() + 6;
  // The first row places the window 10 and 5 pixels in from the corner. On a screen too small for
  // that the expected rectangles would be wrong, so the test stops here.
  ASSERT_GE(free.width(), w + 10);
  ASSERT_GE(free.height(), h + 5);
  // Computed from x plus width because QRect::right() and bottom() give the last pixel inside, one
  // less than the edge needed here.
  const int right = free.x() + free.width(), bottom = free.y() + free.height();
  auto n = [](const char* key, int v) { return std::string(key) + "=" + std::to_string(v); };
  // Each row has the four stored geometry lines and the rectangle they must lead to: kept as
  // stored, pulled back from the bottom right, pulled back from the top left, cut to the screen,
  // and raised to the minimum.
  struct Case {
    std::vector<std::string> lines;
    QRect shown;
  } cases[] = {
      {{n("x", free.x() + 10), n("y", free.y() + 5), n("cx", w), n("cy", h)},
       QRect(free.x() + 10, free.y() + 5, w, h)},
      {{"x=5000", "y=5000", n("cx", w), n("cy", h)}, QRect(right - w, bottom - h, w, h)},
      {{"x=-300", "y=-40", n("cx", w), n("cy", h)}, QRect(free.topLeft(), QSize(w, h))},
      {{"x=-100000", "y=-100000", "cx=100000", "cy=100000"}, free},
      {{"x=0", "y=0", "cx=0", "cy=-7"}, QRect(free.topLeft(), least)},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The text is built by hand with a UTF-8 byte order mark and CRLF line ends, so the reader has
    // to cope with both before it finds the section.
    std::string ini = "\xEF\xBB\xBF[Options]\r\n";
    for (const std::string& l : c.lines) ini += l + "\r\n";
    {
      auto form = MakeForm(dir, ini);
      EXPECT_EQ(form->geometry(), c.shown) << c.lines[0] << " " << c.lines[2];
    }
    // What is saved is what the window had, so the next start is sane too.
    settings::IniFile saved(dir / "tspot.ini");
    // For the row with x=5000 the file must now hold the clamped right - w, not 5000 again.
    EXPECT_EQ(QRect(saved.ReadInteger("Options", "x", -1), saved.ReadInteger("Options", "y", -1),
                    saved.ReadInteger("Options", "cx", -1), saved.ReadInteger("Options", "cy", -1)),
              c.shown)
        << c.lines[0];
  }
}

TEST(WindowSettings, LongTextsAreSavedWhole) {
  TempDir dir;
  // Longer than a line edit keeps by default (32,767 characters).
  const std::string folder = "/" + std::string(40000, 'd'), mask = std::string(40000, 'm') + "*";
  {
    auto form = MakeForm(dir);
    form->Host().SetDirectoryHistory({folder});
    form->Host().SetMaskHistory({mask});
    EXPECT_EQ(form->Host().DirectoryText(), folder);
  }
  {
    settings::IniFile ini(dir / "tspot.ini");
    // The current text and the first history item are stored under separate keys, so each is
    // checked for a cut of its own.
    EXPECT_EQ(ini.ReadString("Options", "last", ""), folder);
    EXPECT_EQ(ini.ReadString("Directories", "0", ""), folder);
    EXPECT_EQ(ini.ReadString("Options", "Mask", ""), mask);
    EXPECT_EQ(ini.ReadString("Patterns", "0", ""), mask);
  }
  auto again = MakeForm(dir);
  // Loading puts the text through the window a second time, so a limit that applies only at
  // start-up would show here.
  EXPECT_EQ(again->Host().DirectoryText(), folder);
  EXPECT_EQ(again->Host().MaskText(), mask);
}

TEST(WindowSettings, DirectoryHistoryStopsAtTheFirstGap) {
  TempDir dir;
  {
    // Key 2 is missing, so reading ends after 0 and 1, and "/d3" is never loaded although its key
    // exists.
    auto form = MakeForm(dir, IniText({"[Options]", "[Directories]", "0=/d0", "1=/d1", "3=/d3"}));
    EXPECT_EQ(Items(form->DirectoryBox), "/d0|/d1");
    EXPECT_EQ(form->DirectoryBox->currentText(), "/d0");  // "last" missing: the first item
  }
  settings::IniFile ini(dir / "tspot.ini");
  std::vector<std::string> keys;
  ASSERT_TRUE(ini.ReadSection("Directories", keys));
  // The stale key 3 is gone after saving: this section ends up with just the items in the box,
  // unlike the patterns in the next test.
  EXPECT_EQ(keys, (std::vector<std::string>{"0", "1"}));
}

TEST(WindowSettings, PatternKeysBeyondTheHistoryStay) {
  TempDir dir;
  std::vector<std::string> lines{"[Patterns]"};
  // Makes the keys 0 to 24 with the values *.m0 to *.m24, without a gap.
  for (int i = 0; i < 25; ++i) lines.push_back(std::to_string(i) + "=*.m" + std::to_string(i));
  std::string text = "\xEF\xBB\xBF";
  for (const auto& l : lines) text += l + "\r\n";
  {
    auto form = MakeForm(dir, text);
    EXPECT_EQ(form->MaskBox->count(), 25);
    // What a search leaves: twenty items, the newest first.
    std::vector<std::string> twenty{"*.new"};
    // "*.new" plus *.m0 to *.m18 makes twenty, so each old pattern moves up by one key and *.m19
    // to *.m24 drop out of the box.
    for (int i = 0; i < 19; ++i) twenty.push_back("*.m" + std::to_string(i));
    form->Host().SetMaskHistory(twenty);
  }
  {
    settings::IniFile ini(dir / "tspot.ini");
    EXPECT_EQ(ini.ReadString("Patterns", "0", ""), "*.new");
    // Key 19 held *.m19 before and now holds *.m18, which shows that the last of the twenty was
    // written. Key 24 lies beyond them and keeps its old value.
    EXPECT_EQ(ini.ReadString("Patterns", "19", ""), "*.m18");
    EXPECT_EQ(ini.ReadString("Patterns", "24", ""), "*.m24");
  }
  auto again = MakeForm(dir);
  // The twenty new keys 0 to 19 join the leftover 20 to 24 without a gap, so the next start reads
  // 25 items again.
  EXPECT_EQ(again->MaskBox->count(), 25);
}

TEST(WindowSettings, BooleanValues) {
  TempDir dir;
  // A number counts as true unless it is 0, so 2 and -1 both check their boxes, while text that is
  // not a number falls back to the option's default. Nothing checks x=abc; start-up merely has to
  // get through it.
  auto form = MakeForm(
      dir, IniText({"[Options]", "Same name=2", "recycle=yes", "auto=0", "Do not check links=0",
                    "Ignore links=yes", "Include empty=-1", "x=abc"}));
  EXPECT_TRUE(form->SameNameCheck->isChecked());
  EXPECT_TRUE(form->UseTrashCheck->isChecked());  // default
  EXPECT_FALSE(form->AutoAdvanceCheck->isChecked());
  EXPECT_FALSE(form->SkipLinkCheck->isChecked());
  EXPECT_FALSE(form->IgnoreLinksCheck->isChecked());  // default
  // "Do not check links=0" enables this box even though its own stored value could not be read.
  EXPECT_TRUE(form->IgnoreLinksCheck->isEnabled());
  EXPECT_TRUE(form->IncludeEmptyCheck->isChecked());
}

TEST(WindowSettings, NonUtf8HistorySurvives) {
  TempDir dir;
  // The bytes E9 and FF are not valid UTF-8 here, so a plain conversion to QString and back would
  // replace them. The semicolon again belongs to a single entry.
  const std::string odd = "/data/caf\xE9;/x\xFF";
  {
    auto form = MakeForm(dir);
    form->Host().SetDirectoryHistory({odd});
    // Checked before saving too, so that a loss in the window can be told from one in the file.
    EXPECT_EQ(form->Host().DirectoryText(), odd);
  }
  auto form = MakeForm(dir);
  EXPECT_EQ(form->Host().DirectoryText(), odd);
  EXPECT_EQ(form->Host().DirectoryHistory(), std::vector<std::string>{odd});
}

}  // namespace
}  // namespace tspot::test
