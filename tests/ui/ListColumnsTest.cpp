// The columns of the two result lists: what each shows, and every column sorted both ways
// (numbers as numbers, times as times, texts ignoring case; ties keep their order; hard links
// of one file counted once in "Reclaimable").
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QHeaderView>
#include <QTreeView>

#include "tests/ui/FormFixture.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/PathDelegate.h"
#include "ui/SizeText.h"

namespace tspot::test {
namespace {

using ui::EqualFilesModel;
using ui::GroupListModel;
using ui::MainWindow;

// Four groups told apart by their file size:
//   10 bytes: a/x10, b/y10, c/z10          3 files, frees 20
//   20 bytes: B/x20, c/y20                 2 files, frees 20 (ties with the 10-byte group)
//   30 bytes: a/y30, c/x30                 2 files, frees 30
//  100 bytes: d/one, d/two, d/three        3 files, d/three a hard link of d/one: frees 100
void WriteTree(const TempDir& dir) {
  for (const char* name : {"a/x10", "b/y10", "c/z10"}) dir.write(name, std::string(10, 'p'));
  for (const char* name : {"B/x20", "c/y20"}) dir.write(name, std::string(20, 'q'));
  for (const char* name : {"a/y30", "c/x30"}) dir.write(name, std::string(30, 'r'));
  dir.write("d/one", std::string(100, 's'));
  dir.write("d/two", std::string(100, 's'));
  ASSERT_EQ(::link((dir / "d/one").c_str(), (dir / "d/three").c_str()), 0);
}

// The file size of each group row, top to bottom.
std::vector<int64_t> RowSizes(MainWindow& form) {
  std::vector<int64_t> sizes;
  for (int r = 0; r < form.Groups().Count(); ++r)
    sizes.push_back(form.Record(form.Groups().Caption(r) - 1)->Size);
  return sizes;
}

QString Cell(const QAbstractItemModel& m, int row, int column, int role = Qt::DisplayRole) {
  return m.data(m.index(row, column), role).toString();
}

TEST(ListColumns, GroupRowsShowTheirGroupsFigures) {
  TempDir dir;
  WriteTree(dir);
  auto form = MakeDefaultForm(dir);
  form->Host().SetDirectoryHistory({dir.path()});
  RunSearch(*form);
  GroupListModel& m = form->Groups();
  ASSERT_EQ(m.Count(), 4);
  for (int section = 0; section < GroupListModel::kColumnCount; ++section) {
    const char* captions[] = {"Group", "Size", "Files", "Reclaimable", "File"};
    EXPECT_EQ(m.headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(), captions[section]);
  }
  // The default order: what a group frees, biggest first; ties in the order found.
  EXPECT_EQ(RowSizes(*form), (std::vector<int64_t>{100, 30, 10, 20}));
  struct Row {
    const char* files;
    const char* reclaimable;
    const char* file;
  } rows[] = {{"3", "100 bytes", "d/one"},
              {"2", "30 bytes", "a/y30"},
              {"3", "20 bytes", "a/x10"},
              {"2", "20 bytes", "B/x20"}};
  for (int r = 0; r < 4; ++r) {
    const Row& want = rows[r];
    EXPECT_EQ(Cell(m, r, GroupListModel::kGroup), QString::number(m.Caption(r)));
    EXPECT_EQ(Cell(m, r, GroupListModel::kSize),
              QString::number(RowSizes(*form)[static_cast<size_t>(r)]) + " bytes");
    EXPECT_EQ(Cell(m, r, GroupListModel::kFiles), want.files);
    EXPECT_EQ(Cell(m, r, GroupListModel::kReclaimable), want.reclaimable);
    EXPECT_EQ(Cell(m, r, GroupListModel::kReclaimable, Qt::ToolTipRole), want.reclaimable);
    EXPECT_EQ(Cell(m, r, GroupListModel::kFile).toStdString(), dir / want.file);
  }
  // The summary's figure is the sum of the column.
  EXPECT_EQ(form->Result().ReclaimableBytes, 170);
}

TEST(ListColumns, EveryGroupColumnSortsBothWays) {
  TempDir dir;
  WriteTree(dir);
  auto form = MakeForm(dir);
  form->Host().SetDirectoryHistory({dir.path()});
  RunSearch(*form);
  struct Case {
    int column, order;
    std::vector<int64_t> sizes;
  } cases[] = {
      {GroupListModel::kGroup, 1, {10, 20, 30, 100}},
      {GroupListModel::kGroup, -1, {100, 30, 20, 10}},
      {GroupListModel::kSize, 1, {10, 20, 30, 100}},
      {GroupListModel::kSize, -1, {100, 30, 20, 10}},
      {GroupListModel::kFiles, 1, {20, 30, 10, 100}},  // ties in the order found
      {GroupListModel::kFiles, -1, {10, 100, 20, 30}},
      {GroupListModel::kReclaimable, 1, {10, 20, 30, 100}},
      {GroupListModel::kReclaimable, -1, {100, 30, 10, 20}},
      {GroupListModel::kFile, 1, {10, 30, 20, 100}},  // a/x10, a/y30, B/x20, d/one
      {GroupListModel::kFile, -1, {100, 20, 30, 10}},
  };
  for (const Case& c : cases) {
    form->Groups().Sort(GroupListModel::kGroup, 1);  // ties start from the order found
    form->GroupSortColumn = -1;
    form->GroupHeaderClicked(c.column);
    if (form->GroupSortOrder != c.order) form->GroupHeaderClicked(c.column);
    EXPECT_EQ(RowSizes(*form), c.sizes) << "column " << c.column << " order " << c.order;
    QHeaderView* h = form->GroupListView->header();
    EXPECT_EQ(h->sortIndicatorSection(), c.column);
    EXPECT_EQ(h->sortIndicatorOrder(), c.order > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
  }
}

TEST(ListColumns, TheSortKeepsTheSelectedGroupAndNewGroupsTakeTheirPlaces) {
  TempDir dir;
  WriteTree(dir);
  auto form = MakeDefaultForm(dir);
  form->Host().SetDirectoryHistory({dir.path()});
  RunSearch(*form);
  form->SelectGroupRow(3);  // the 20-byte group
  form->GroupHeaderClicked(GroupListModel::kSize);
  EXPECT_EQ(RowSizes(*form), (std::vector<int64_t>{100, 30, 20, 10}));
  EXPECT_EQ(form->SelectedGroupRow(), 2);
  EXPECT_EQ(form->Record(form->EqualFiles().IndexOf(0))->Size, 20);

  // Rows added later go to their places in the order shown, not to the end.
  const int caption = form->Groups().Caption(2);
  form->Groups().RemoveRow(2);
  form->Groups().Append(caption);
  form->FlushDisplay();
  EXPECT_EQ(RowSizes(*form), (std::vector<int64_t>{100, 30, 20, 10}));
}

TEST(ListColumns, KeepFoldersChangeTheReclaimableColumn) {
  TempDir dir;
  WriteTree(dir);
  auto form = MakeForm(dir);
  form->Host().SetDirectoryHistory({dir.path()});
  RunSearch(*form);
  GroupListModel& m = form->Groups();
  form->GroupHeaderClicked(GroupListModel::kSize);
  form->GroupHeaderClicked(GroupListModel::kSize);  // 10, 20, 30, 100
  ASSERT_EQ(RowSizes(*form), (std::vector<int64_t>{10, 20, 30, 100}));
  // Files under c/ are kept: the 10-byte group frees a/x10 and b/y10 still, the 20- and
  // 30-byte groups free their other file, the 100-byte group is untouched.
  form->KeepFoldersBox->setEditText(QString::fromStdString(dir / "c"));
  EXPECT_EQ(Cell(m, 0, GroupListModel::kReclaimable), "20 bytes");
  EXPECT_EQ(Cell(m, 1, GroupListModel::kReclaimable), "20 bytes");
  EXPECT_EQ(Cell(m, 2, GroupListModel::kReclaimable), "30 bytes");
  form->KeepFoldersBox->setEditText(QString::fromStdString(dir / "d"));
  EXPECT_EQ(Cell(m, 3, GroupListModel::kReclaimable), "0 bytes");
}

// Entries of different names, folders, sizes, times and kinds, listed by hand.
struct EqualFixture {
  TempDir dir;
  std::unique_ptr<MainWindow> form = MakeForm(dir);
  EqualFixture() {
    engine::SearchResult& eng = form->Result();
    const std::string real = dir.write("x/Real.bin", std::string(6 * 1024 * 1024, 'z'));
    struct Entry {
      std::string path;
      int64_t size;
      int kind;
      int64_t mtime;  // seconds
    } entries[] = {
        {dir / "b/zeta", 5, engine::kPlain, 300},         // 0
        {dir / "a/Alpha", 700, engine::kSymlink, 100},    // 1
        {dir / "c/alpha", 5, engine::kHardLink, 200},     // 2
        {dir / "A/mid", 12'000, engine::kShortcut, 200},  // 3
    };
    for (const Entry& e : entries) {
      const int i = AddEntry(eng, e.path, e.size, e.kind, e.kind == engine::kPlain ? "" : real);
      eng.FileRecords[static_cast<size_t>(i)].MTime = e.mtime * 1'000'000'000;
    }
    AddEntry(eng, real);  // 4
    eng.FileRecords[4].MTime = int64_t{400} * 1'000'000'000;
    for (int i = 0; i < 5; ++i) form->EqualFiles().Append(i);
    form->FlushDisplay();
  }
};

TEST(ListColumns, EqualFilesRowsShowNameFolderSizeTimeAndKind) {
  EqualFixture f;
  EqualFilesModel& m = f.form->EqualFiles();
  const char* captions[] = {"Name", "Folder", "Size", "Modified", "Kind"};
  for (int section = 0; section < EqualFilesModel::kColumnCount; ++section)
    EXPECT_EQ(m.headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(), captions[section]);
  struct Row {
    int index;
    const char *name, *folder, *size, *kind;
  } rows[] = {
      {0, "zeta", "b/", "5 bytes", "File"},       {1, "Alpha", "a/", "700 bytes", "Symbolic link"},
      {2, "alpha", "c/", "5 bytes", "Hard link"}, {3, "mid", "A/", "11.7 KiB", "Shortcut"},
      {4, "Real.bin", "x/", "6 MiB", "File"},
  };
  for (const Row& r : rows) {
    const int row = r.index;
    ASSERT_EQ(m.IndexOf(row), r.index);
    EXPECT_EQ(Cell(m, row, EqualFilesModel::kName), r.name);
    EXPECT_EQ(Cell(m, row, EqualFilesModel::kFolder).toStdString(), f.dir / r.folder);
    EXPECT_EQ(Cell(m, row, EqualFilesModel::kFolder, ui::kWholePathRole).toStdString(),
              f.dir / (std::string(r.folder) + r.name));
    EXPECT_EQ(Cell(m, row, EqualFilesModel::kSize), r.size);
    EXPECT_EQ(Cell(m, row, EqualFilesModel::kKind), r.kind);
  }
  EXPECT_EQ(Cell(m, 4, EqualFilesModel::kSize, Qt::ToolTipRole), "6,291,456 bytes");
  EXPECT_FALSE(Cell(m, 0, EqualFilesModel::kModified).isEmpty());
  EXPECT_NE(Cell(m, 0, EqualFilesModel::kModified), Cell(m, 1, EqualFilesModel::kModified));
}

TEST(ListColumns, EveryEqualFilesColumnSortsBothWays) {
  EqualFixture f;
  MainWindow& form = *f.form;
  struct Case {
    int column, order;
    std::vector<int> indexes;
  } cases[] = {
      // Names ignoring case; "Alpha" and "alpha" tie and keep their order.
      {EqualFilesModel::kName, 1, {1, 2, 3, 4, 0}},
      {EqualFilesModel::kName, -1, {0, 4, 3, 1, 2}},
      // Folders (whole paths): a/Alpha, A/mid, b/zeta, c/alpha, x/Real.bin.
      {EqualFilesModel::kFolder, 1, {1, 3, 0, 2, 4}},
      {EqualFilesModel::kFolder, -1, {4, 2, 0, 3, 1}},
      {EqualFilesModel::kSize, 1, {0, 2, 1, 3, 4}},
      {EqualFilesModel::kSize, -1, {4, 3, 1, 0, 2}},
      {EqualFilesModel::kModified, 1, {1, 2, 3, 0, 4}},
      {EqualFilesModel::kModified, -1, {4, 0, 2, 3, 1}},
      // File, File, Hard link, Shortcut, Symbolic link.
      {EqualFilesModel::kKind, 1, {0, 4, 2, 3, 1}},
      {EqualFilesModel::kKind, -1, {1, 3, 2, 0, 4}},
  };
  for (const Case& c : cases) {
    // Ties start from the order filled.
    form.EqualFiles().Clear();
    for (int i = 0; i < 5; ++i) form.EqualFiles().Append(i);
    form.FlushDisplay();
    form.EqualSortColumn = -1;
    form.EqualHeaderClicked(c.column);
    if (form.EqualSortOrder != c.order) form.EqualHeaderClicked(c.column);
    EXPECT_EQ(form.EqualFiles().Indexes(), c.indexes)
        << "column " << c.column << " order " << c.order;
    QHeaderView* h = form.EqualFilesView->header();
    EXPECT_EQ(h->sortIndicatorSection(), c.column);
  }
}

}  // namespace
}  // namespace tspot::test
