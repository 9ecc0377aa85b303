// The filter row above the group list: text and wildcards over every file's path, the size
// threshold, groups arriving during a search, clearing, and the count of groups shown.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <future>

#include "tests/ui/FormFixture.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupFilter.h"
#include "ui/GroupListModel.h"
#include "ui/SizeText.h"

namespace tspot::test {
namespace {

using ui::GroupListModel;
using ui::MainWindow;

// Three groups: 10 bytes (Photos/Beach.jpg, old/beach copy.jpg), 2,000 bytes (docs/report.pdf,
// old/report.pdf), 5 MiB (video/clip.mkv, old/clip.mkv).
void WriteTree(const TempDir& dir) {
  dir.write("Photos/Beach.jpg", std::string(10, 'a'));
  dir.write("old/beach copy.jpg", std::string(10, 'a'));
  dir.write("docs/report.pdf", std::string(2000, 'b'));
  dir.write("old/report.pdf", std::string(2000, 'b'));
  dir.write("video/clip.mkv", std::string(5 * 1024 * 1024, 'c'));
  dir.write("old/clip.mkv", std::string(5 * 1024 * 1024, 'c'));
}

std::vector<int64_t> ShownSizes(MainWindow& form) {
  form.FlushDisplay();
  std::vector<int64_t> sizes;
  for (int r = 0; r < form.Groups().Count(); ++r)
    sizes.push_back(form.Record(form.Groups().Caption(r) - 1)->Size);
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

void Filter(MainWindow& form, const QString& text, const QString& size) {
  form.GroupFilterEdit->setText(text);
  form.GroupMinSizeEdit->setText(size);
  form.ApplyGroupFilter();
}

constexpr int64_t kBig = 5 * 1024 * 1024;

TEST(GroupFilter, TextWildcardAndSize) {
  TempDir dir;
  WriteTree(dir);
  auto form = MakeForm(dir);
  form->Host().SetDirectoryHistory({dir.path()});
  RunSearch(*form);
  ASSERT_EQ(ShownSizes(*form), (std::vector<int64_t>{10, 2000, kBig}));
  struct Case {
    const char* text;
    const char* size;
    std::vector<int64_t> shown;
  } cases[] = {
      {"", "", {10, 2000, kBig}},
      {"beach", "", {10}},             // either file's path, case ignored
      {"PHOTOS/", "", {10}},           // a folder's name
      {"old/", "", {10, 2000, kBig}},  // every group has a file there
      {"nowhere", "", {}},
      {"*.pdf", "", {2000}},  // a wildcard over the whole path
      {"*.PDF", "", {2000}},
      {"*/old/*.jpg", "", {10}},
      {".pdf*", "", {}},  // whole path: ".pdf*" matches no absolute path
      {"*clip.mk?", "", {kBig}},
      {"", "2000", {2000, kBig}},  // at least the threshold
      {"", "2001", {kBig}},
      {"", "1k", {2000, kBig}},
      {"", "5M", {kBig}},
      {"", "5.1M", {}},
      {"", "1G", {}},
      {"old", "1k", {2000, kBig}},
      {"beach", "1k", {}},
      {"", "ten", {10, 2000, kBig}},  // a size that does not read hides nothing
  };
  for (const Case& c : cases) {
    Filter(*form, c.text, c.size);
    EXPECT_EQ(ShownSizes(*form), c.shown) << c.text << " / " << c.size;
    EXPECT_EQ(form->Groups().HeldCount(), 3);
  }
  Filter(*form, "", "");
  EXPECT_EQ(ShownSizes(*form), (std::vector<int64_t>{10, 2000, kBig}));
}

TEST(GroupFilter, CountShownAndSelectionKept) {
  TempDir dir;
  WriteTree(dir);
  auto form = MakeForm(dir);
  form->Host().SetDirectoryHistory({dir.path()});
  RunSearch(*form);
  form->show();
  EXPECT_FALSE(form->GroupFilterCount->isVisible());
  const int row = form->Groups().RowOf(form->Groups().Caption(form->SelectedGroupRow()));
  ASSERT_GE(row, 0);
  const int64_t listed = form->Record(form->EqualFiles().IndexOf(0))->Size;
  // A filter that keeps the group on display keeps it selected and listed.
  const QString sizeText = QString::number(listed);
  Filter(*form, "", sizeText);
  ASSERT_GE(form->SelectedGroupRow(), 0);
  EXPECT_EQ(form->Record(form->Groups().Caption(form->SelectedGroupRow()) - 1)->Size, listed);
  Filter(*form, "report", "");
  EXPECT_TRUE(form->GroupFilterCount->isVisible());
  EXPECT_EQ(form->GroupFilterCount->text(), "1 of 3 groups shown");
  // Removing a row leaves the count of groups held.
  form->SelectGroupRow(0);
  form->RemoveSelectedGroup();
  EXPECT_EQ(form->GroupFilterCount->text(), "0 of 2 groups shown");
  Filter(*form, "", "");
  EXPECT_EQ(form->Groups().Count(), 2);  // the group removed does not come back
  EXPECT_FALSE(form->GroupFilterCount->isVisible());
}

TEST(GroupFilter, AppliesToGroupsArrivingDuringASearch) {
  TempDir dir;
  WriteTree(dir);
  auto form = MakeForm(dir);
  form->Host().SetDirectoryHistory({dir.path()});
  Filter(*form, "*.mkv", "");
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  form->SearchGroupHook = [released](size_t group) {
    if (group == 0) released.wait();
  };
  form->StartSearch();
  // The first group found (the smallest files) arrives hidden.
  while (form->Groups().HeldCount() == 0)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_TRUE(form->Searching());
  EXPECT_EQ(form->Groups().Count(), 0);
  EXPECT_EQ(form->GroupFilterCount->text(), "0 of 1 groups shown");
  // Changed while the search runs, the filter goes over the copies of the groups found.
  Filter(*form, "beach", "");
  EXPECT_EQ(ShownSizes(*form), (std::vector<int64_t>{10}));
  Filter(*form, "*.mkv", "");
  release.set_value();
  WaitForSearch(*form);
  EXPECT_EQ(ShownSizes(*form), (std::vector<int64_t>{kBig}));
  EXPECT_EQ(form->Groups().HeldCount(), 3);
  // After the search the filter reads the result.
  Filter(*form, "", "");
  EXPECT_EQ(ShownSizes(*form), (std::vector<int64_t>{10, 2000, kBig}));
  Filter(*form, "report", "");
  EXPECT_EQ(ShownSizes(*form), (std::vector<int64_t>{2000}));
}

TEST(GroupFilter, SizesReadAsTyped) {
  struct Case {
    const char* text;
    std::optional<int64_t> bytes;
  } cases[] = {
      {"", 0},
      {"0", 0},
      {"512", 512},
      {" 512 ", 512},
      {"10k", 10240},
      {"10K", 10240},
      {"10 KiB", 10240},
      {"5M", 5 * 1024 * 1024},
      {"1.5M", 1572864},
      {"2G", int64_t{2} * 1024 * 1024 * 1024},
      {"1T", int64_t{1} << 40},
      {"100b", 100},
      {"-5", std::nullopt},
      {"5X", std::nullopt},
      {"k", std::nullopt},
      {"99999999999T", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::ParseSizeText(c.text), c.bytes) << c.text;
}

TEST(GroupFilter, PathsFoldedAndMatched) {
  const std::string paths = ui::GroupPathsText({"/Home/Ünïcode/Ärger.TXT", "/tmp/x\xff/a.bin"});
  struct Case {
    const char* text;
    bool shown;
  } cases[] = {
      {"ärger", true},  {"ÄRGER.txt", true}, {"/home/*/*.txt", true}, {"*/ä?ger.txt", true},
      {"/tmp/*", true}, {"x/a.bin", false},  {"txt/tmp", false},      {"*.bin/*", false},
      {"/home/", true}, {"", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::GroupFilter(QString::fromUtf8(c.text), 0).Shows(paths, 1), c.shown) << c.text;
}

}  // namespace
}  // namespace tspot::test
