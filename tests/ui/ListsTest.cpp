// The two result lists: the enabling passes, group navigation, removal, sorting, row tips.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

#include "tests/ui/FormFixture.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"

namespace tspot::test {
namespace {

using ui::MainWindow;

// A catalogue of `n` files of different sizes (so no two are equal) with group rows for
// captions 1..n, and the equal-files rows 0..n-1.
void Fill(MainWindow& form, const TempDir& dir, const std::vector<std::string>& names) {
  engine::SearchResult& eng = form.Result();
  // Records are made for all the names before the first row is appended, so each row added below
  // refers to a record that exists.
  for (size_t i = 0; i < names.size(); ++i)
    AddEntry(eng, dir.write(names[i], std::string(i + 1, 'x')));
  for (size_t i = 0; i < names.size(); ++i) {
    // A caption is one more than the index of the record its group row stands for. With names
    // {"b", "C", "a"}, caption 3 is "a", which is why the sort by path further down expects 3, 1,
    // 2.
    form.Groups().Append(static_cast<int>(i) + 1);
    form.EqualFiles().Append(static_cast<int>(i));
  }
  // Appended rows are gathered and reach the view at the flush, so callers may select or sort rows
  // as soon as this function returns.
  form.FlushDisplay();
}

// One flag per row, counted from the top in the order shown at the moment of the call.
void SelectEqual(MainWindow& form, std::vector<bool> rows) {
  form.SelectEqualRows(rows);
}

// The text a tip shows: the tip label takes a text that looks like markup as rich text.
QString ShownTip(const QString& tip) {
  // Plain text must skip the HTML step: parsing it would fold the double space of "two  spaces"
  // into one. A tip that does count as markup is parsed, so a name put into it unescaped would
  // lose its tags here and fail the comparison.
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument doc;
  doc.setHtml(tip);
  return doc.toPlainText();
}

// Captions stay with their groups when rows move, so this list, read top to bottom, shows the
// order a sort produced or the rows a removal left.
std::vector<int> Captions(MainWindow& form) {
  std::vector<int> c;
  for (int r = 0; r < form.Groups().Count(); ++r) c.push_back(form.Groups().Caption(r));
  return c;
}

TEST(WindowLists, EqualFilesEnablingPass) {
  TempDir dir;
  auto form = MakeForm(dir);
  Fill(*form, dir, {"a", "b", "c"});
  // `single` needs at least one selected row. `links` also needs a row left unselected, as a link
  // must have a file to point to: two of three selected gives true, all three gives false.
  struct Case {
    std::vector<bool> selected;
    bool single, links;
  } cases[] = {
      {{false, false, false}, false, false},
      {{false, true, false}, true, true},
      {{true, true, false}, true, true},
      {{true, true, true}, true, false},
  };
  for (const Case& c : cases) {
    SelectEqual(*form, c.selected);
    form->UpdateEqualActions();  // as opening the menu does
    for (QAction* a : {form->OpenFolderAction, form->DeleteAction, form->ContextMenuAction,
                       form->CopyOriginalAction})
      EXPECT_EQ(a->isEnabled(), c.single) << a->text().toStdString();
    for (QAction* a : {form->HardLinkAction, form->SymlinkAction, form->ShortcutAction})
      EXPECT_EQ(a->isEnabled(), c.links) << a->text().toStdString();
    for (QAction* a : {form->DeleteAllAction, form->ShortcutAllAction, form->SymlinkAllAction,
                       form->HardLinkAllAction, form->CopyOriginalAllAction})
      EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();  // the catalogue holds files
  }
  // These checks read the state left by the last case, where all three rows are selected.
  EXPECT_EQ(form->FirstSelectedEqualRow(), 0);
  auto rows = form->EqualFileRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].index, 1);
  EXPECT_TRUE(rows[2].selected);
}

TEST(WindowLists, GroupEnablingPass) {
  TempDir dir;
  auto form = MakeForm(dir);
  // Nothing is listed and no folder is set yet, so this first pass has to leave both actions off.
  form->UpdateGroupActions();
  EXPECT_FALSE(form->ClearGroupsAction->isEnabled());
  EXPECT_FALSE(form->FindAllAction->isEnabled());
  form->Host().SetDirectoryHistory({dir.path()});
  Fill(*form, dir, {"a", "b"});
  form->UpdateGroupActions();
  EXPECT_TRUE(form->FindAllAction->isEnabled());
  EXPECT_TRUE(form->ClearGroupsAction->isEnabled());
  // The list has rows but none is selected, and these four actions work on the selected group.
  for (QAction* a : {form->RefreshGroupAction, form->NextGroupAction, form->PreviousGroupAction,
                     form->RemoveGroupAction})
    EXPECT_FALSE(a->isEnabled());
  // No pass is called after this: the change of selection must itself enable the four actions.
  form->SelectGroupRow(0);
  for (QAction* a : {form->RefreshGroupAction, form->NextGroupAction, form->PreviousGroupAction,
                     form->RemoveGroupAction})
    EXPECT_TRUE(a->isEnabled());
}

TEST(WindowLists, NextAndPreviousStopAtTheEnds) {
  TempDir dir;
  auto form = MakeForm(dir);
  Fill(*form, dir, {"a", "b", "c"});
  form->GoToNextGroup();  // nothing selected: nothing happens
  EXPECT_EQ(form->SelectedGroupRow(), -1);
  form->SelectGroupRow(2);
  form->GoToNextGroup();
  EXPECT_EQ(form->SelectedGroupRow(), 2);
  form->GoToPreviousGroup();
  EXPECT_EQ(form->SelectedGroupRow(), 1);
  form->GoToPreviousGroup();
  // The call before reached row 0, so this one has nowhere to go. It must stay there and not wrap
  // round to row 2.
  form->GoToPreviousGroup();
  EXPECT_EQ(form->SelectedGroupRow(), 0);
  form->GoToNextGroup();
  EXPECT_EQ(form->SelectedGroupRow(), 1);
}

TEST(WindowLists, RemoveAndClearTouchOnlyTheGroupList) {
  TempDir dir;
  auto form = MakeForm(dir);
  Fill(*form, dir, {"a", "b", "c"});
  // Enables DeleteAllAction while the catalogue holds three files. The last line of the test
  // checks that emptying the group list has not turned it off.
  form->UpdateEqualActions();
  form->SelectGroupRow(1);
  ASSERT_TRUE(form->NextGroupAction->isEnabled());
  form->RemoveSelectedGroup();
  // The remaining groups keep their captions. Renumbering them to 1, 2 would break the link from
  // caption to record.
  EXPECT_EQ(Captions(*form), (std::vector<int>{1, 3}));
  EXPECT_EQ(form->SelectedGroupRow(), -1);
  EXPECT_TRUE(form->NextGroupAction->isEnabled());  // no enabling pass ran
  form->RemoveSelectedGroup();                      // nothing selected: nothing happens
  EXPECT_EQ(form->Groups().Count(), 2);
  form->ClearGroupList();
  EXPECT_EQ(form->Groups().Count(), 0);
  // Only rows were removed; the records behind them are all still there.
  EXPECT_EQ(form->Result().FileRecords.size(), 3u);
  EXPECT_TRUE(form->DeleteAllAction->isEnabled());  // the catalogue still holds files
}

TEST(WindowLists, SortDirectionsOfAFreshRun) {
  TempDir dir;
  auto form = MakeDefaultForm(dir);
  EXPECT_EQ(form->GroupSortColumn, ui::GroupListModel::kReclaimable);  // biggest first
  EXPECT_EQ(form->GroupSortOrder, -1);
  EXPECT_EQ(form->EqualSortColumn, ui::EqualFilesModel::kFolder);
  EXPECT_EQ(form->EqualSortOrder, 1);
  Fill(*form, dir, {"b", "C", "a"});
  QHeaderView* groups = form->GroupListView->header();

  form->GroupHeaderClicked(0);  // "Group": ascending first, the order found
  EXPECT_EQ(Captions(*form), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(groups->sortIndicatorOrder(), Qt::AscendingOrder);
  // A second click on the same header turns the order over, and a third turns it back.
  form->GroupHeaderClicked(0);
  EXPECT_EQ(Captions(*form), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(groups->sortIndicatorOrder(), Qt::DescendingOrder);
  form->GroupHeaderClicked(0);
  EXPECT_EQ(Captions(*form), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(groups->sortIndicatorOrder(), Qt::AscendingOrder);

  form->GroupHeaderClicked(ui::GroupListModel::kFile);      // by path ignoring case, ascending
  EXPECT_EQ(Captions(*form), (std::vector<int>{3, 1, 2}));  // a, b, C
  EXPECT_EQ(groups->sortIndicatorSection(), ui::GroupListModel::kFile);
  // Group was last sorted ascending, and coming back from another column starts ascending again.
  // Turning the old order over would give 3, 2, 1.
  form->GroupHeaderClicked(0);
  EXPECT_EQ(Captions(*form), (std::vector<int>{1, 2, 3}));

  // Folder is already the sort column, ascending, so the first click turns it over. The three
  // files share a folder, so their names decide; with case respected the order would be b, a, C,
  // that is 0, 2, 1.
  form->EqualHeaderClicked(ui::EqualFilesModel::kFolder);  // by path: descending first
  EXPECT_EQ(form->EqualSortOrder, -1);
  EXPECT_EQ(form->EqualFiles().Indexes(), (std::vector<int>{1, 0, 2}));  // C, b, a
  EXPECT_EQ(form->EqualFilesView->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  // The next listing sorts in the same direction.
  form->EqualHeaderClicked(-1);
  // Column -1 sorts again by the current column without turning the order over, which would have
  // given a, b, C, that is 2, 0, 1.
  EXPECT_EQ(form->EqualFiles().Indexes(), (std::vector<int>{1, 0, 2}));
}

TEST(WindowLists, SortKeepsTheSelectedRow) {
  TempDir dir;
  auto form = MakeForm(dir);
  Fill(*form, dir, {"b", "c", "a"});
  form->SelectEqualRows({false, true, false});             // "c"
  form->EqualHeaderClicked(ui::EqualFilesModel::kFolder);  // c, b, a
  // The selection follows the file, not the row number: "c" moved from row 1 to row 0, and row 1
  // now holds "b".
  EXPECT_EQ(form->FirstSelectedEqualRow(), 0);
}

TEST(WindowLists, RowTipsAndImagesByKind) {
  TempDir dir;
  auto form = MakeForm(dir);
  engine::SearchResult& eng = form->Result();
  const std::string real = dir.write("real", "x");
  AddEntry(eng, real);
  AddEntry(eng, dir / "link", 1, engine::kSymlink, real);
  AddEntry(eng, dir / "short.lnk", 1, engine::kShortcut, real);
  for (int i = 0; i < 3; ++i) form->EqualFiles().Append(i);
  form->FlushDisplay();
  ui::EqualFilesModel& m = form->EqualFiles();
  // A plain file yields an invalid value, not an empty text.
  EXPECT_FALSE(m.data(m.index(0, 0), Qt::ToolTipRole).isValid());
  EXPECT_EQ(ShownTip(m.data(m.index(1, 0), Qt::ToolTipRole).toString()).toStdString(), real);
  EXPECT_EQ(ShownTip(m.data(m.index(2, 0), Qt::ToolTipRole).toString()).toStdString(), real);
  EXPECT_FALSE(m.data(m.index(1, 0), Qt::DecorationRole).value<QIcon>().isNull());
  // The list's own hint follows the first selected row's target.
  form->SelectEqualRows({false, true, true});
  EXPECT_EQ(form->EqualFilesView->statusTip().toStdString(), real);
  form->SelectEqualRows({false, false, false});
  EXPECT_TRUE(form->EqualFilesView->statusTip().isEmpty());
}

TEST(WindowLists, NamesWithMarkupShowLiterallyInTipsAndInformation) {
  TempDir dir;
  auto form = MakeForm(dir);
  engine::SearchResult& eng = form->Result();
  // Each name breaks in its own way if taken as HTML: a tag that vanishes, tags together with an
  // entity that would turn into "&", and a double space that would shrink.
  const std::vector<std::string> names{"<img src=x.png>.txt", "<h1>big &amp; <b>x", "two  spaces"};
  for (const std::string& n : names) {
    const std::string target = dir.write(n, "x");
    // The link's own name carries the markup too, so the information panel is tested on both the
    // path and the target.
    AddEntry(eng, dir / ("link to " + n), 1, engine::kSymlink, target);
  }
  AddEntry(eng, dir.write("<i>plain", "x"));
  for (int i = 0; i < 4; ++i) form->EqualFiles().Append(i);
  form->FlushDisplay();
  ui::EqualFilesModel& m = form->EqualFiles();
  for (int row = 0; row < 3; ++row) {
    const std::string target = dir / names[static_cast<size_t>(row)];
    EXPECT_EQ(ShownTip(m.data(m.index(row, 0), Qt::ToolTipRole).toString()).toStdString(), target);
    std::vector<bool> selected(4, false);
    selected[static_cast<size_t>(row)] = true;
    form->SelectEqualRows(selected);
    EXPECT_EQ(ShownTip(form->EqualFilesView->toolTip()).toStdString(), target);
    // The status tip is compared without ShownTip: it must hold the bare path, with no escaping.
    EXPECT_EQ(form->EqualFilesView->statusTip().toStdString(), target);
    // The panel's first line is the row's own path, and "pointing to" lists the target.
    const QString info = form->FileInfoText->toPlainText();
    EXPECT_TRUE(info.startsWith(QString::fromStdString(dir / ("link to " + names[row])) + "\n"))
        << info.toStdString();
    // The line breaks on both sides make sure that the target stands on a line of its own, not
    // merely inside the link's path.
    EXPECT_TRUE(info.contains("\n" + QString::fromStdString(target) + "\n")) << info.toStdString();
  }
  // A plain file has no tip at all, on its row or on the list.
  EXPECT_FALSE(m.data(m.index(3, 0), Qt::ToolTipRole).isValid());
  form->SelectEqualRows({false, false, false, true});
  EXPECT_TRUE(form->EqualFilesView->toolTip().isEmpty());
  EXPECT_TRUE(
      form->FileInfoText->toPlainText().startsWith(QString::fromStdString(dir / "<i>plain")));
}

TEST(WindowLists, DoNotCheckEnablesIgnoreLinks) {
  TempDir dir;
  auto form = MakeForm(dir);
  form->IgnoreLinksCheck->setEnabled(true);
  // Starts unchecked so that checking it below is a real change; setChecked emits no toggled
  // signal when the state stays the same.
  form->SkipLinkCheck->setChecked(false);
  form->IgnoreLinksCheck->setChecked(true);
  form->SkipLinkCheck->setChecked(true);
  EXPECT_FALSE(form->IgnoreLinksCheck->isEnabled());
  EXPECT_TRUE(form->IgnoreLinksCheck->isChecked());  // the check mark stays
  form->SkipLinkCheck->setChecked(false);
  EXPECT_TRUE(form->IgnoreLinksCheck->isEnabled());
}

TEST(WindowLists, ManyGroupsArriveInBatches) {
  TempDir dir;
  auto form = MakeForm(dir);
  engine::SearchResult& eng = form->Result();
  const int n = 100000;
  // Blank records stand behind the rows, which spares the test from writing 100000 files.
  eng.FileRecords.resize(n);
  eng.TotalEntries = n;
  int inserts = 0;
  QObject::connect(&form->Groups(), &QAbstractItemModel::rowsInserted, [&inserts] { ++inserts; });
  for (int i = 0; i < n; ++i) form->Groups().Append(i + 1);
  // Count includes the rows still waiting for the flush.
  EXPECT_EQ(form->Groups().Count(), n);
  form->FlushDisplay();
  // One insertion covers all 100000 rows. A signal for each row would make the view do its work
  // once per group.
  EXPECT_EQ(inserts, 1);
  EXPECT_EQ(form->Groups().rowCount(), n);
  form->GroupHeaderClicked(0);
  // On this form one click on Group already sorts descending, unlike the fresh default form above,
  // where the first click sorts ascending.
  EXPECT_EQ(form->Groups().Caption(0), n);
}

}  // namespace
}  // namespace tspot::test
