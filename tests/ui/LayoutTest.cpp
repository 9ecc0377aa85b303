// The window's layout at the sizes it allows: no control covers another or is cut, the
// column splitter keeps its place across a restart, the "Group" caption fits beside its sort
// arrow, and long paths are cut in the middle.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QSplitter>
#include <QTreeView>
#include <cstdlib>
#include <utility>

#include "tests/ui/FormFixture.h"
#include "ui/AboutBox.h"
#include "ui/GroupListModel.h"
#include "ui/PathDelegate.h"

namespace tspot::test {
namespace {

using ui::MainWindow;

void Settle(MainWindow& form) {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  if (QLayout* l = form.layout()) l->activate();
  QApplication::processEvents();
}

QString Describe(const QWidget* w) {
  QString text;
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
  return QString("%1 \"%2\"").arg(w->metaObject()->className(), text);
}

// Every visible control of the window, in window coordinates: buttons, check boxes, boxes,
// edits, labels, lists, the preview area and the splitter handles. Parts of a control (the
// edit inside a combo box, the clear button inside an edit, a list's header and scroll bars,
// what the preview draws) are not controls of their own.
std::vector<std::pair<const QWidget*, QRect>> Controls(const MainWindow& form) {
  std::vector<std::pair<const QWidget*, QRect>> out;
  for (const QWidget* w : form.findChildren<QWidget*>()) {
    if (!w->isVisible() || w->isWindow()) continue;
    bool part = false;
    for (const QWidget* p = w->parentWidget(); p && p != &form; p = p->parentWidget())
      if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractScrollArea*>(p) ||
          qobject_cast<const QLineEdit*>(p) || p == form.PreviewArea)
        part = true;
    if (part) continue;
    const bool control = qobject_cast<const QAbstractButton*>(w) ||
                         qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
                         qobject_cast<const QAbstractScrollArea*>(w) ||
                         qobject_cast<const QLabel*>(w) || qobject_cast<const QProgressBar*>(w) ||
                         qobject_cast<const QSplitterHandle*>(w) || w == form.PreviewArea;
    if (control) out.emplace_back(w, QRect(w->mapTo(&form, QPoint(0, 0)), w->size()));
  }
  return out;
}

// No two controls intersect; each lies wholly inside the window and inside its parent; a
// button, check box or label is at least as large as its text needs.
void ExpectNoOverlap(const MainWindow& form, const char* label) {
  const auto controls = Controls(form);
  ASSERT_GT(controls.size(), 40u) << label;
  for (size_t i = 0; i < controls.size(); ++i) {
    const auto& [w, r] = controls[i];
    EXPECT_TRUE(form.rect().contains(r)) << label << ": " << Describe(w).toStdString();
    const QWidget* parent = w->parentWidget();
    const QRect inParent(parent->mapTo(&form, QPoint(0, 0)), parent->size());
    EXPECT_TRUE(inParent.contains(r)) << label << ": " << Describe(w).toStdString();
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w)) {
      EXPECT_GE(w->width(), w->minimumSizeHint().width())
          << label << ": " << Describe(w).toStdString();
    }
    for (size_t j = i + 1; j < controls.size(); ++j) {
      EXPECT_FALSE(r.intersects(controls[j].second))
          << label << ": " << Describe(w).toStdString() << " and "
          << Describe(controls[j].first).toStdString();
    }
  }
}

// A few groups, and a filter that hides one of them: the filter row shows its count.
void ShowFilterCount(MainWindow& form, const TempDir& dir) {
  engine::SearchResult& eng = form.Result();
  for (const char* name : {"one", "two", "three"}) {
    const int i = AddEntry(eng, dir.write(name, name));
    form.Groups().Append(i + 1);
  }
  form.FlushDisplay();
  form.GroupFilterEdit->setText("*/two");
  form.ApplyGroupFilter();
  ASSERT_TRUE(form.GroupFilterCount->isVisible());
}

TEST(WindowLayout, NoControlCoversAnotherAtTheMinimumAndTheDefaultSize) {
  TempDir dir;
  auto form = MakeForm(dir);
  form->show();
  Settle(*form);
  ExpectNoOverlap(*form, "default size");
  EXPECT_GE(form->width(), 764);
  EXPECT_GE(form->height(), 542);

  // The smallest size the window allows, asked for as the design's minimum.
  form->resize(516, 480);
  Settle(*form);
  EXPECT_EQ(form->size(), form->minimumSize());
  ExpectNoOverlap(*form, "minimum size");

  // The splitter dragged all the way to either side.
  for (int left : {0, 5000}) {
    form->ColumnSplitter->setSizes({left, 5000 - left});
    Settle(*form);
    ExpectNoOverlap(*form, left == 0 ? "left column narrowest" : "preview narrowest");
  }

  form->resize(1600, 1000);
  Settle(*form);
  ExpectNoOverlap(*form, "1600 x 1000");

  // With the filter's count shown, at the design's size and the smallest.
  ShowFilterCount(*form, dir);
  form->resize(764, 542);
  Settle(*form);
  ExpectNoOverlap(*form, "default size with the filter's count");
  form->resize(516, 480);
  Settle(*form);
  ExpectNoOverlap(*form, "minimum size with the filter's count");
}

// The check boxes' captions and the hints they show in the status bar, in Linux words (the
// deletions go to the trash, as the freedesktop.org specification has it).
TEST(WindowLayout, CheckBoxHints) {
  TempDir dir;
  auto form = MakeForm(dir);
  const std::vector<std::pair<QCheckBox*, std::pair<QString, QString>>> table = {
      {form->UseTrashCheck, {"Recycle &bin", "Erase files to the trash"}},
      {form->AutoAdvanceCheck,
       {"&Auto advance", "Go to the next group of equal files after any operation"}},
      {form->SubfoldersCheck, {"Search in s&ubdirectories", "Continue search into subdirectories"}},
      {form->IncludeEmptyCheck, {"Include &empty files", "Include files without contents"}},
      {form->PreviewCheck, {"&Preview files", "Show a preview of files"}},
  };
  for (const auto& [box, texts] : table) {
    EXPECT_EQ(box->text(), texts.first);
    EXPECT_EQ(box->statusTip(), texts.second);
  }
}

// No hint of the window speaks of Windows' recycle bin, drives or NTFS.
TEST(WindowLayout, HintsSayNoWindowsWords) {
  TempDir dir;
  auto form = MakeForm(dir);
  std::vector<QString> hints;
  for (const QWidget* w : form->findChildren<QWidget*>()) hints.push_back(w->statusTip());
  for (const QAction* a : form->findChildren<QAction*>()) hints.push_back(a->statusTip());
  ASSERT_GT(hints.size(), 40u);
  for (const QString& hint : hints)
    for (const char* word : {"recycle bin", "drive", "NTFS", "Windows"})
      EXPECT_FALSE(hint.contains(QLatin1String(word), Qt::CaseInsensitive)) << hint.toStdString();
}

TEST(WindowLayout, ColumnSplitterSurvivesARestart) {
  TempDir dir;
  int saved = 0;
  {
    auto form = MakeForm(dir);
    form->show();
    Settle(*form);
    const int total =
        form->ColumnSplitter->sizes().value(0) + form->ColumnSplitter->sizes().value(1);
    const int minLeft = form->ColumnSplitter->widget(0)->minimumSizeHint().width();
    form->ColumnSplitter->setSizes({minLeft + 37, total - minLeft - 37});
    Settle(*form);
    saved = form->ColumnSplitter->sizes().value(0);
    ASSERT_EQ(saved, minLeft + 37);
  }
  auto form = MakeForm(dir);
  form->show();
  Settle(*form);
  EXPECT_EQ(form->ColumnSplitter->sizes().value(0), saved);
}

TEST(WindowLayout, TheListsTakeTheLargerShareOfALargeWindow) {
  TempDir dir;
  auto form = MakeForm(dir);
  form->resize(1600, 1000);
  form->show();
  Settle(*form);
  const QList<int> sizes = form->ColumnSplitter->sizes();
  const double share = static_cast<double>(sizes.value(0)) / (sizes.value(0) + sizes.value(1));
  EXPECT_GT(share, 0.58);
  EXPECT_LT(share, 0.68);
  // Growing the window keeps the shares.
  form->resize(2000, 1200);
  Settle(*form);
  const QList<int> grown = form->ColumnSplitter->sizes();
  EXPECT_GT(grown.value(0), sizes.value(0));
  EXPECT_GT(grown.value(0), grown.value(1));
  ShowFilterCount(*form, dir);
  Settle(*form);
  ExpectNoOverlap(*form, "2000 x 1200 with the filter's count");
}

// Large type (as on a screen scaled twice): the window's smallest size grows with it, and no
// control covers another there, at the design's size or at 1600 x 1000.
TEST(WindowLayout, NoControlCoversAnotherInLargeType) {
  const QFont before = QApplication::font();
  QFont large = before;
  large.setPointSizeF(before.pointSizeF() > 0 ? before.pointSizeF() * 2 : 18);
  QApplication::setFont(large);
  {
    TempDir dir;
    auto form = MakeForm(dir);
    form->show();
    ShowFilterCount(*form, dir);
    Settle(*form);
    ExpectNoOverlap(*form, "large type, default size");
    form->resize(764, 542);
    Settle(*form);
    ExpectNoOverlap(*form, "large type, 764 x 542 asked for");
    form->resize(1600, 1000);
    Settle(*form);
    ExpectNoOverlap(*form, "large type, 1600 x 1000");
  }
  QApplication::setFont(before);
}

TEST(WindowLayout, GroupCaptionFitsBesideItsSortArrow) {
  TempDir dir;
  auto form = MakeForm(dir);
  form->show();
  Settle(*form);
  QHeaderView* header = form->GroupListView->header();
  form->GroupHeaderClicked(0);
  ASSERT_TRUE(header->isSortIndicatorShown());
  EXPECT_GE(header->sectionSize(0), header->sectionSizeHint(0));
}

TEST(WindowLayout, LongPathsAreCutInTheMiddleKeepingTheName) {
  const QFontMetrics fm(QApplication::font());
  const QString path = "/home/someone/a/long/folder/chain/of/many/parts/holiday-2023.jpg";
  const int nameWidth = fm.horizontalAdvance("holiday-2023.jpg");
  struct Case {
    int width;
    bool whole, name;
  } cases[] = {
      {fm.horizontalAdvance(path), true, true},
      {nameWidth + fm.horizontalAdvance("/home/\u2026/parts/"), false, true},
      {nameWidth + fm.horizontalAdvance("/h\u2026/"), false, true},
      {nameWidth / 2, false, false},
  };
  for (const Case& c : cases) {
    const QString shown = ui::ElidePath(fm, path, c.width);
    EXPECT_LE(fm.horizontalAdvance(shown), c.width) << shown.toStdString();
    EXPECT_EQ(shown == path, c.whole) << shown.toStdString();
    EXPECT_EQ(shown.endsWith("/holiday-2023.jpg"), c.name) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("/")) << shown.toStdString();
  }
}

// Under a dark palette the About box's coloured labels (dark colours in the design) stay
// readable: their text is far enough in lightness from the window behind it.
TEST(WindowLayout, AboutColoursStayReadableOnADarkPalette) {
  const QPalette saved = QApplication::palette();
  for (const bool dark : {false, true}) {
    QPalette pal = saved;
    if (dark) {
      pal.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
      pal.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    } else {
      pal.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
      pal.setColor(QPalette::WindowText, Qt::black);
    }
    QApplication::setPalette(pal);
    ui::AboutBox box;
    for (const QLabel* label :
         {box.Name, box.Version, box.Copyright, box.BugReportsLabel, box.email, box.homepage}) {
      const int text = label->palette().color(QPalette::WindowText).lightness();
      const int back = label->palette().color(QPalette::Window).lightness();
      EXPECT_GE(std::abs(text - back), 90)
          << (dark ? "dark: " : "light: ") << label->objectName().toStdString();
    }
  }
  QApplication::setPalette(saved);
}

}  // namespace
}  // namespace tspot::test
