// The window's controls and their arrangement: the search strip, the counters, the two lists
// with their buttons, the preview column and the status bar.
#include "ui/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/PathDelegate.h"
#include "ui/PathText.h"

namespace tspot::ui {

namespace {

// Hints are status-bar texts: a button shows a tip only where its action's tip tells more
// than its caption (its key, or why it is disabled; MainWindow::UpdateActionTips), so the
// tip event of the others is swallowed here.
class NoToolTip : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    const auto* button = qobject_cast<QToolButton*>(watched);
    const QAction* a = button ? button->defaultAction() : nullptr;
    return !a || a->toolTip() == PlainCaption(a->text());
  }
};

QCheckBox* MakeCheck(QWidget* parent, const QString& caption, const QString& hint, bool checked) {
  auto* c = new QCheckBox(caption, parent);
  c->setStatusTip(hint);
  c->setChecked(checked);
  return c;
}

QLineEdit* MakeReadOnlyEdit(QWidget* parent, const QString& hint) {
  auto* e = new QLineEdit(parent);
  e->setReadOnly(true);
  e->setStatusTip(hint);
  return e;
}

QToolButton* ToolButton(QWidget* parent, QObject* noTip, QAction* action) {
  auto* b = new QToolButton(parent);
  b->setDefaultAction(action);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  b->installEventFilter(noTip);
  return b;
}

// An editable box with a history. Its size never follows its entries: one long path in the
// history would otherwise widen the whole column.
QComboBox* HistoryBox(QWidget* parent, const QString& cue, const QString& hint) {
  auto* box = new QComboBox(parent);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(8);
  box->lineEdit()->setPlaceholderText(cue);
  box->setStatusTip(hint);
  // A line edit keeps at most 32,767 characters by default, while the histories keep any
  // length: the text shown, searched and saved must be the whole text.
  box->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
  return box;
}

}  // namespace

void MainWindow::BuildLayout() {
  auto* noTip = new NoToolTip(this);
  auto* central = new QWidget(this);
  auto* columns = new QHBoxLayout(central);
  columns->setContentsMargins(4, 4, 4, 0);
  // The two columns share the width through a splitter; neither goes below what its controls
  // need, and the window's minimum size follows from those needs.
  ColumnSplitter = new QSplitter(Qt::Horizontal, central);
  ColumnSplitter->setChildrenCollapsible(false);

  auto* panelLeft = new QWidget(ColumnSplitter);
  auto* left = new QVBoxLayout(panelLeft);
  left->setContentsMargins(0, 0, 0, 0);
  left->addWidget(BuildSearchStrip(panelLeft, noTip));
  left->addWidget(BuildCounters(panelLeft));
  left->addLayout(BuildLists(panelLeft, noTip), 1);
  QWidget* panelRight = BuildPreviewColumn(ColumnSplitter);

  ColumnSplitter->addWidget(panelLeft);
  ColumnSplitter->addWidget(panelRight);
  // Both columns grow with the window, each by its share: the lists keep the larger one.
  // A window made larger gives the lists the larger share of what it gains, as a fresh layout
  // does (MainWindow::showEvent).
  ColumnSplitter->setStretchFactor(0, 63);
  ColumnSplitter->setStretchFactor(1, 37);
  ColumnSplitter->handle(1)->setStatusTip(tr("Drag to change the width of the preview"));
  columns->addWidget(ColumnSplitter, 1);

  setCentralWidget(central);
  BuildStatusBar();
}

QWidget* MainWindow::BuildSearchStrip(QWidget* parent, QObject* noTip) {
  auto* panelUp = new QWidget(parent);
  auto* up = new QGridLayout(panelUp);
  up->setContentsMargins(0, 0, 0, 0);
  up->setVerticalSpacing(3);
  BrowseButton = ToolButton(panelUp, noTip, BrowseAction);
  BrowseButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  DirectoryBox = HistoryBox(panelUp, tr("Enter, select or drop the directory to start search"),
                            tr("Root directory in which to search, or several separated by \";\""));
  auto* keepLabel = new QLabel(tr("&Keep folders"), panelUp);
  keepLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  KeepFoldersBox = HistoryBox(
      panelUp, tr("Folders whose files are always kept"),
      tr("Files under these folders are never deleted or replaced, and are kept first; several "
         "separated by \";\""));
  keepLabel->setBuddy(KeepFoldersBox);
  MaskBox = HistoryBox(panelUp, QStringLiteral("*.*"), tr("File mask, such as *.jpg"));
  SubfoldersCheck = MakeCheck(panelUp, tr("Search in s&ubdirectories"),
                              tr("Continue search into subdirectories"), true);
  auto* mbLabel = new QLabel(tr("C&ompare first  "), panelUp);
  CompareFirstEdit = new QLineEdit(panelUp);
  CompareFirstEdit->setPlaceholderText(tr("All"));
  CompareFirstEdit->setStatusTip(tr("Mebibytes of file contents to compare (0 for all data)"));
  CompareFirstEdit->setMaxLength(std::numeric_limits<int>::max());
  // Room for five digits or the cue, in the font in use.
  CompareFirstEdit->setFixedWidth(
      CompareFirstEdit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
  mbLabel->setBuddy(CompareFirstEdit);
  auto* mbUnit = new QLabel(tr("MiB"), panelUp);
  SameNameCheck = MakeCheck(panelUp, tr("Same na&me"),
                            tr("Include only files with the same name (and extension)"), false);
  SkipLinkCheck = MakeCheck(panelUp, tr("Do &not check links"),
                            tr("Do not check if files are shortcuts or links"), false);
  IgnoreLinksCheck = MakeCheck(panelUp, tr("&Ignore links"),
                               tr("Ignore files that are shortcuts or links"), false);
  IncludeEmptyCheck =
      MakeCheck(panelUp, tr("Include &empty files"), tr("Include files without contents"), false);
  SearchButton = ToolButton(panelUp, noTip, SearchAction);
  CancelButton = ToolButton(panelUp, noTip, CancelSearchAction);
  HelpButton = ToolButton(panelUp, noTip, HelpAction);
  AboutButton = ToolButton(panelUp, noTip, AboutAction);

  up->addWidget(BrowseButton, 0, 0);
  up->addWidget(DirectoryBox, 0, 1);
  up->addWidget(keepLabel, 1, 0);
  up->addWidget(KeepFoldersBox, 1, 1);
  auto* row2 = new QHBoxLayout;
  row2->addWidget(MaskBox, 1);
  row2->addWidget(mbLabel);
  row2->addWidget(CompareFirstEdit);
  row2->addWidget(mbUnit);
  up->addLayout(row2, 2, 0, 1, 2);
  // The options in three columns, so the strip stays narrow.
  auto* options = new QGridLayout;
  options->setVerticalSpacing(0);
  options->addWidget(SubfoldersCheck, 0, 0);
  options->addWidget(SameNameCheck, 0, 1);
  options->addWidget(IgnoreLinksCheck, 0, 2);
  options->addWidget(SkipLinkCheck, 1, 0);
  options->addWidget(IncludeEmptyCheck, 1, 1);
  up->addLayout(options, 3, 0, 1, 2);
  auto* row4 = new QHBoxLayout;
  row4->addWidget(SearchButton);
  row4->addWidget(CancelButton);
  row4->addWidget(BuildOptionsButton(panelUp, noTip));
  row4->addWidget(HelpButton);
  row4->addWidget(AboutButton);
  up->addLayout(row4, 4, 0, 1, 2);
  up->setColumnStretch(1, 1);
  return panelUp;
}

QWidget* MainWindow::BuildCounters(QWidget* parent) {
  // Counters and the two action options.
  auto* panelButGroups = new QWidget(parent);
  auto* counters = new QGridLayout(panelButGroups);
  counters->setContentsMargins(0, 2, 0, 2);
  counters->setVerticalSpacing(0);
  TotalField = MakeReadOnlyEdit(panelButGroups, tr("Number of scanned files"));
  CurrentField = MakeReadOnlyEdit(panelButGroups, tr("Currently scanned file"));
  // The counters keep the width of their numbers when the window grows.
  for (QLineEdit* e : {TotalField, CurrentField}) {
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 8);
    e->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
  }
  auto* totalLabel = new QLabel(tr("Total   "), panelButGroups);
  totalLabel->setBuddy(TotalField);
  auto* currentLabel = new QLabel(tr("Current   "), panelButGroups);
  currentLabel->setBuddy(CurrentField);
  UseTrashCheck =
      MakeCheck(panelButGroups, tr("Recycle &bin"), tr("Erase files to the trash"), true);
  AutoAdvanceCheck = MakeCheck(panelButGroups, tr("&Auto advance"),
                               tr("Go to the next group of equal files after any operation"), true);
  counters->addWidget(totalLabel, 0, 0);
  counters->addWidget(TotalField, 0, 1);
  counters->addWidget(currentLabel, 0, 2);
  counters->addWidget(CurrentField, 0, 3);
  counters->addWidget(UseTrashCheck, 0, 4);
  counters->addWidget(AutoAdvanceCheck, 0, 5);
  counters->setColumnStretch(1, 1);
  counters->setColumnStretch(3, 1);
  counters->setColumnStretch(6, 1);
  return panelButGroups;
}

QLayout* MainWindow::BuildLists(QWidget* parent, QObject* noTip) {
  // The two lists, each beside its column of buttons, in two rows of equal height.
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(4);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(1, 1);

  // Paths are cut in the middle, keeping the file name; the whole path is in the row's tip.
  auto* paths = new PathDelegate(this);
  EqualFilesView = new QTreeView(parent);
  EqualFilesView->setModel(equal_);
  EqualFilesView->setItemDelegate(paths);
  EqualFilesView->setRootIsDecorated(false);
  EqualFilesView->setItemsExpandable(false);
  EqualFilesView->setUniformRowHeights(true);
  EqualFilesView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  EqualFilesView->setSelectionBehavior(QAbstractItemView::SelectRows);
  EqualFilesView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  EqualFilesView->setContextMenuPolicy(Qt::CustomContextMenu);
  EqualFilesView->setIconSize(QSize(16, 16));
  // The name as wide as the names listed (FitNameColumn), the folder the rest, cut in the
  // middle; size, time and kind as wide as their texts and captions need.
  QHeaderView* equalHeader = EqualFilesView->header();
  equalHeader->setSectionsClickable(true);
  equalHeader->setSortIndicatorShown(true);
  equalHeader->setStretchLastSection(false);
  equalHeader->setSectionResizeMode(EqualFilesModel::kFolder, QHeaderView::Stretch);
  const QFontMetrics metrics = EqualFilesView->fontMetrics();
  const int cellMargin = 16;
  const auto fit = [&](QHeaderView* h, int column, const QString& widest) {
    h->resizeSection(column, std::max(h->sectionSizeHint(column),
                                      metrics.horizontalAdvance(widest) + cellMargin));
  };
  fit(equalHeader, EqualFilesModel::kSize, QStringLiteral("1,023.9 MiB"));
  fit(equalHeader, EqualFilesModel::kModified, QStringLiteral("0000-00-00 00:00"));
  fit(equalHeader, EqualFilesModel::kKind, tr("Symbolic link"));
  EqualFilesView->setMinimumWidth(120);
  grid->addWidget(EqualFilesView, 0, 0);

  // The button columns are packed tight: their heights set the window's smallest height.
  auto* equalButtons = new QVBoxLayout;
  equalButtons->setSpacing(2);
  FolderButton = ToolButton(parent, noTip, OpenFolderAction);
  DeleteButton = ToolButton(parent, noTip, DeleteAction);
  ShortcutButton = ToolButton(parent, noTip, ShortcutAction);
  SymlinkButton = ToolButton(parent, noTip, SymlinkAction);
  HardLinkButton = ToolButton(parent, noTip, HardLinkAction);
  CloneButton = ToolButton(parent, noTip, CloneAction);
  for (QToolButton* b :
       {FolderButton, DeleteButton, ShortcutButton, SymlinkButton, HardLinkButton, CloneButton})
    equalButtons->addWidget(b);
  equalButtons->addStretch(1);
  // Which file of a group the actions keep; in the order of engine::KeepRule.
  KeepRule = new QComboBox(parent);
  KeepRule->addItems({tr("Keep first"), tr("Keep oldest"), tr("Keep newest"),
                      tr("Keep shortest path"), tr("Keep longest path")});
  KeepRule->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  KeepRule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  KeepRule->setStatusTip(
      tr("Which file of a group is kept: the first listed, the oldest, the newest, or the one "
         "with the shortest or longest path (files under keep folders come first)"));
  equalButtons->addWidget(KeepRule);
  grid->addLayout(equalButtons, 0, 1);

  auto* groupColumn = new QVBoxLayout;
  groupColumn->addLayout(BuildGroupFilterRow(parent));
  GroupListView = new QTreeView(parent);
  GroupListView->setModel(groups_);
  GroupListView->setItemDelegateForColumn(GroupListModel::kFile, paths);
  GroupListView->setRootIsDecorated(false);
  GroupListView->setItemsExpandable(false);
  GroupListView->setUniformRowHeights(true);
  GroupListView->setAllColumnsShowFocus(true);
  GroupListView->setSelectionMode(QAbstractItemView::SingleSelection);
  GroupListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  GroupListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GroupListView->setContextMenuPolicy(Qt::CustomContextMenu);
  GroupListView->setStatusTip(tr("Select a group of equal files"));
  // The numbers as wide as their captions with the sort arrow beside them (in the font in use)
  // or their widest texts; the first file's path takes the rest.
  QHeaderView* groupHeader = GroupListView->header();
  groupHeader->setStretchLastSection(true);
  groupHeader->setSectionsClickable(true);
  groupHeader->setSortIndicatorShown(true);
  groupHeader->resizeSection(GroupListModel::kGroup,
                             std::max(48, groupHeader->sectionSizeHint(GroupListModel::kGroup)));
  fit(groupHeader, GroupListModel::kSize, QStringLiteral("1,023.9 MiB"));
  fit(groupHeader, GroupListModel::kFiles, QStringLiteral("0,000"));
  fit(groupHeader, GroupListModel::kReclaimable, QStringLiteral("1,023.9 MiB"));
  GroupListView->setMinimumWidth(120);
  groupColumn->addWidget(GroupListView, 1);
  auto* summary = new QHBoxLayout;
  SummaryLine = MakeReadOnlyEdit(parent, QString());
  ReclaimableField =
      MakeReadOnlyEdit(parent, tr("Space that deleting the copies would free: hard links "
                                  "of the kept file and files under keep folders count "
                                  "for nothing"));
  // The figure is short; the summary line takes the rest of the width.
  ReclaimableField->setFixedWidth(
      ReclaimableField->fontMetrics().horizontalAdvance(tr("Reclaimable: 1,023.9 MiB")) + 12);
  // Flat, in the colour of a link: it reads as part of the summary until pointed at.
  UnreadableButton = new QToolButton(parent);
  UnreadableButton->setAutoRaise(true);
  UnreadableButton->setCursor(Qt::PointingHandCursor);
  UnreadableButton->setStatusTip(tr("List the paths the search could not read, with the reasons"));
  // The palette's link colour, made light enough to read where a dark palette keeps a dark one.
  QColor link = UnreadableButton->palette().color(QPalette::Link);
  if (UnreadableButton->palette().color(QPalette::Window).lightness() < 128 &&
      link.lightness() < 160)
    link = QColor::fromHsl(link.hslHue(), link.hslSaturation(), 175);
  UnreadableButton->setStyleSheet(
      QStringLiteral("QToolButton { color: %1; text-decoration: underline; border: none; "
                     "padding: 0 2px; }")
          .arg(link.name()));
  UnreadableButton->hide();
  summary->addWidget(SummaryLine, 1);
  summary->addWidget(ReclaimableField, 0);
  groupColumn->addLayout(summary);
  // Under the summary, so that the summary keeps its width in a narrow window; it takes a line
  // only while there is something to tell.
  groupColumn->addWidget(UnreadableButton, 0, Qt::AlignLeft);
  grid->addLayout(groupColumn, 1, 0);

  auto* groupButtons = new QVBoxLayout;
  groupButtons->setSpacing(2);
  NextButton = ToolButton(parent, noTip, NextGroupAction);
  PreviousButton = ToolButton(parent, noTip, PreviousGroupAction);
  RefreshButton = ToolButton(parent, noTip, RefreshGroupAction);
  RemoveButton = ToolButton(parent, noTip, RemoveGroupAction);
  ClearButton = ToolButton(parent, noTip, ClearGroupsAction);
  for (QToolButton* b : {NextButton, PreviousButton, RefreshButton, RemoveButton})
    groupButtons->addWidget(b);
  // Undo of the last action or batch; the Undo action (MainWindowUndo.cpp) drives it.
  UndoButton = new QToolButton(parent);
  UndoButton->setText(tr("Undo"));
  UndoButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  UndoButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  UndoButton->installEventFilter(noTip);
  UndoButton->setEnabled(false);
  groupButtons->addWidget(UndoButton);
  groupButtons->addStretch(1);
  groupButtons->addWidget(ClearButton);
  grid->addLayout(groupButtons, 1, 1);
  return grid;
}

QLayout* MainWindow::BuildGroupFilterRow(QWidget* parent) {
  // Above the group list: the text or wildcard the paths of a group shown hold, the smallest
  // file size shown, and how many groups that leaves.
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  auto* filterLabel = new QLabel(tr("Fil&ter"), parent);
  GroupFilterEdit = new QLineEdit(parent);
  GroupFilterEdit->setPlaceholderText(tr("Filter paths: text or wildcard"));
  GroupFilterEdit->setClearButtonEnabled(true);
  GroupFilterEdit->setStatusTip(
      tr("Show only groups with a file whose path contains this text (case ignored), or, with * "
         "or ?, whose whole path matches it"));
  GroupFilterEdit->setMinimumWidth(
      GroupFilterEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 16);
  filterLabel->setBuddy(GroupFilterEdit);
  auto* sizeLabel = new QLabel(tr("Hide &groups under"), parent);
  GroupMinSizeEdit = new QLineEdit(parent);
  GroupMinSizeEdit->setPlaceholderText(QStringLiteral("0"));
  GroupMinSizeEdit->setStatusTip(
      tr("Hide groups whose files are smaller than this size: bytes, or a number with k, M or G"));
  GroupMinSizeEdit->setFixedWidth(
      GroupMinSizeEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000.0M")) + 12);
  sizeLabel->setBuddy(GroupMinSizeEdit);
  GroupFilterCount = new QLabel(parent);
  GroupFilterCount->setStatusTip(tr("Groups the filter shows, of all groups found"));
  GroupFilterCount->hide();
  row->addWidget(filterLabel);
  row->addWidget(GroupFilterEdit, 1);
  row->addWidget(sizeLabel);
  row->addWidget(GroupMinSizeEdit);
  row->addWidget(GroupFilterCount);
  return row;
}

// The preview and the file information.
QWidget* MainWindow::BuildPreviewColumn(QWidget* parent) {
  auto* panelRight = new QWidget(parent);
  auto* right = new QVBoxLayout(panelRight);
  right->setContentsMargins(0, 0, 0, 0);
  auto* panelAll = new QHBoxLayout;
  PreviewCheck = MakeCheck(panelRight, tr("&Preview files"), tr("Show a preview of files"), false);
  PreviewAllCheck =
      MakeCheck(panelRight, tr("A&ll"), tr("Dump as text files with no predefined preview"), false);
  panelAll->addWidget(PreviewCheck);
  panelAll->addWidget(PreviewAllCheck);
  panelAll->addStretch(1);
  right->addLayout(panelAll);

  PreviewSplitter = new QSplitter(Qt::Vertical, panelRight);
  PreviewSplitter->setChildrenCollapsible(false);
  PreviewArea = new QFrame(PreviewSplitter);
  PreviewArea->setFrameShape(QFrame::StyledPanel);
  PreviewArea->setFrameShadow(QFrame::Sunken);
  PreviewArea->setBackgroundRole(QPalette::Base);
  PreviewArea->setAutoFillBackground(true);
  PreviewArea->setMinimumHeight(40);
  FileInfoPane = new QWidget(PreviewSplitter);
  auto* text = new QVBoxLayout(FileInfoPane);
  text->setContentsMargins(0, 2, 0, 0);
  auto* infoLabel = new QLabel(tr("File information"), FileInfoPane);
  QFont bold = infoLabel->font();
  bold.setBold(true);
  infoLabel->setFont(bold);
  FileInfoText = new QTextEdit(FileInfoPane);
  FileInfoText->setReadOnly(true);
  // Names and link targets are text, never markup, however the panel is written to.
  FileInfoText->setAcceptRichText(false);
  FileInfoText->setLineWrapMode(QTextEdit::NoWrap);
  FileInfoText->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FileInfoText->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FileInfoText->setContextMenuPolicy(Qt::CustomContextMenu);
  FileInfoText->setStatusTip(tr("Information on the (first) selected file"));
  FileInfoText->setMinimumHeight(40);
  text->addWidget(infoLabel);
  text->addWidget(FileInfoText, 1);
  PreviewSplitter->addWidget(PreviewArea);
  PreviewSplitter->addWidget(FileInfoPane);
  PreviewSplitter->setStretchFactor(0, 1);
  PreviewSplitter->setStretchFactor(1, 0);
  PreviewSplitter->handle(1)->setStatusTip(tr("Drag to change view heights"));
  right->addWidget(PreviewSplitter, 1);
  return panelRight;
}

void MainWindow::BuildStatusBar() {
  statusBar()->setSizeGripEnabled(true);
  // The search's phase and how far it has come; shown only while a search runs.
  ProgressLabel = new QLabel(statusBar());
  ProgressBar = new QProgressBar(statusBar());
  ProgressBar->setTextVisible(false);
  ProgressBar->setMaximumWidth(ProgressBar->fontMetrics().horizontalAdvance(QStringLiteral("0")) *
                               12);
  statusBar()->addPermanentWidget(ProgressLabel);
  statusBar()->addPermanentWidget(ProgressBar);
  ProgressLabel->hide();
  ProgressBar->hide();
}

}  // namespace tspot::ui
