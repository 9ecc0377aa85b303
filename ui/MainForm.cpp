// The window's controls and their arrangement, the event bindings, and the window's own
// events (close, resize, first show).
#include "ui/MainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "ui/AboutBox.h"
#include "ui/Dialogs.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/Icons.h"
#include "ui/PathDelegate.h"
#include "ui/SearchRun.h"
#include "ui/WindowActionHost.h"
#include "ui/WindowHost.h"

namespace tspot::ui {

namespace {

// Hints are status-bar texts only: buttons take their tool tip from their action, so the
// tip event is swallowed here.
class NoToolTip : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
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

}  // namespace

TMainForm::TMainForm(const std::string& settingsFile, QWidget* parent)
    : QMainWindow(parent), host_(std::make_unique<WindowHost>(*this)), settingsFile_(settingsFile) {
  const auto lookup = [this](int index) { return Record(index); };
  groups_ = new GroupListModel(lookup, this);
  equal_ = new EqualFilesModel(lookup, this);
  setWindowTitle(QStringLiteral("Twinspot"));
  setWindowIcon(ApplicationIcon());
  CreateActions();
  BuildLayout();
  BuildMenus();
  ScopeListKeys();
  ConnectSignals();

  // The design's size and a place on the primary screen; the saved settings override both. The
  // smallest size is the one the layout needs, so no control ever covers another.
  resize(764, 542);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect free = screen->availableGeometry();
    move(free.x() + std::max(0, (free.width() - width()) / 2),
         free.y() + std::max(0, (free.height() - height()) / 2));
  }

  infoPanel_ = std::make_unique<preview::InfoPanel>(Info);
  MyAboutBox = new AboutBox(this);
  actionHost_ = std::make_unique<WindowActionHost>(*this);
  AskUser = [this](const QString& caption, const QString& text, actions::Buttons buttons) {
    return ShowMessageBox(this, caption, text, buttons);
  };
  ChooseFolder = [this](const QString& title, const std::string& initial) {
    return ChooseDirectory(this, title, initial);
  };
  ShowFolder = [](const std::string& folder, const std::string& file) {
    OpenFolderInFileManager(folder, file);
  };

  LoadSettings();
  SetUpDirectoryInput();
  SetUpUndo();
  SetUpKeep();

  DoViewClick();
  PopupMenuEqualPopup();
  PopupMenuGroupsPopup();
  DirectoryChange();
  PlaceOnScreen();
}

TMainForm::~TMainForm() {
  SaveSettings();
  DestroyPreview();
}

WindowHost& TMainForm::Host() {
  return *host_;
}

void TMainForm::BuildLayout() {
  auto* noTip = new NoToolTip(this);
  auto button = [&](QWidget* parent, QAction* action) {
    auto* b = new QToolButton(parent);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->installEventFilter(noTip);
    return b;
  };
  // An editable box with a history. Its size never follows its entries: one long path in the
  // history would otherwise widen the whole column.
  auto historyBox = [](QWidget* parent, const QString& cue, const QString& hint) {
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
  };

  auto* central = new QWidget(this);
  auto* columns = new QHBoxLayout(central);
  columns->setContentsMargins(4, 4, 4, 0);
  // The two columns share the width through a splitter; neither goes below what its controls
  // need, and the window's minimum size follows from those needs.
  ColumnSplitter = new QSplitter(Qt::Horizontal, central);
  ColumnSplitter->setChildrenCollapsible(false);

  // ---- Left column ----
  auto* panelLeft = new QWidget(ColumnSplitter);
  auto* left = new QVBoxLayout(panelLeft);
  left->setContentsMargins(0, 0, 0, 0);

  // The search strip.
  auto* panelUp = new QWidget(panelLeft);
  auto* up = new QGridLayout(panelUp);
  up->setContentsMargins(0, 0, 0, 0);
  up->setVerticalSpacing(3);
  Browse = button(panelUp, DirectoryAction);
  Browse->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  Directory = historyBox(panelUp, tr("Enter, select or drop the directory to start search"),
                         tr("Root directory in which to search, or several separated by \";\""));
  auto* keepLabel = new QLabel(tr("&Keep folders"), panelUp);
  keepLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  KeepFolders = historyBox(
      panelUp, tr("Folders whose files are always kept"),
      tr("Files under these folders are never deleted or replaced, and are kept first; several "
         "separated by \";\""));
  keepLabel->setBuddy(KeepFolders);
  MaskEdit = historyBox(panelUp, QStringLiteral("*.*"), tr("File mask, such as *.jpg"));
  SubDirectories = MakeCheck(panelUp, tr("Search in s&ubdirectories"),
                             tr("Continue search into subdirectories"), true);
  auto* mbLabel = new QLabel(tr("C&ompare first  "), panelUp);
  Mb = new QLineEdit(panelUp);
  Mb->setPlaceholderText(tr("All"));
  Mb->setStatusTip(tr("Mebibytes of file contents to compare (0 for all data)"));
  Mb->setMaxLength(std::numeric_limits<int>::max());
  // Room for five digits or the cue, in the font in use.
  Mb->setFixedWidth(Mb->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
  mbLabel->setBuddy(Mb);
  auto* mbUnit = new QLabel(tr("MiB"), panelUp);
  SameName = MakeCheck(panelUp, tr("Same na&me"),
                       tr("Include only files with the same name (and extension)"), false);
  DoNotCheck = MakeCheck(panelUp, tr("Do &not check links"),
                         tr("Do not check if files are shortcuts or links"), false);
  IgnoreLinks = MakeCheck(panelUp, tr("&Ignore links"),
                          tr("Ignore files that are shortcuts or links"), false);
  IncludeEmpty =
      MakeCheck(panelUp, tr("Include &empty files"), tr("Include files without contents"), false);
  Go = button(panelUp, SearchAction);
  Cancel = button(panelUp, CancelAction1);
  ButtonHelp = button(panelUp, HelpAction);
  ButtonAbout = button(panelUp, AboutAction);

  up->addWidget(Browse, 0, 0);
  up->addWidget(Directory, 0, 1);
  up->addWidget(keepLabel, 1, 0);
  up->addWidget(KeepFolders, 1, 1);
  auto* row2 = new QHBoxLayout;
  row2->addWidget(MaskEdit, 1);
  row2->addWidget(mbLabel);
  row2->addWidget(Mb);
  row2->addWidget(mbUnit);
  up->addLayout(row2, 2, 0, 1, 2);
  // The options in three columns, so the strip stays narrow.
  auto* options = new QGridLayout;
  options->setVerticalSpacing(0);
  options->addWidget(SubDirectories, 0, 0);
  options->addWidget(SameName, 0, 1);
  options->addWidget(IgnoreLinks, 0, 2);
  options->addWidget(DoNotCheck, 1, 0);
  options->addWidget(IncludeEmpty, 1, 1);
  up->addLayout(options, 3, 0, 1, 2);
  auto* row4 = new QHBoxLayout;
  for (QToolButton* b : {Go, Cancel, ButtonHelp, ButtonAbout}) row4->addWidget(b);
  up->addLayout(row4, 4, 0, 1, 2);
  up->setColumnStretch(1, 1);
  left->addWidget(panelUp);

  // Counters and the two action options.
  auto* panelButGroups = new QWidget(panelLeft);
  auto* counters = new QGridLayout(panelButGroups);
  counters->setContentsMargins(0, 2, 0, 2);
  counters->setVerticalSpacing(0);
  Total = MakeReadOnlyEdit(panelButGroups, tr("Number of scanned files"));
  Current = MakeReadOnlyEdit(panelButGroups, tr("Currently scanned file"));
  for (QLineEdit* e : {Total, Current})
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 8);
  auto* totalLabel = new QLabel(tr("Total   "), panelButGroups);
  totalLabel->setBuddy(Total);
  auto* currentLabel = new QLabel(tr("Current   "), panelButGroups);
  currentLabel->setBuddy(Current);
  Recycle =
      MakeCheck(panelButGroups, tr("Recycle &bin"), tr("Erase files to the recycle bin"), true);
  Auto = MakeCheck(panelButGroups, tr("&Auto advance"),
                   tr("Go to the next group of equal files after any operation"), true);
  counters->addWidget(totalLabel, 0, 0);
  counters->addWidget(Total, 0, 1);
  counters->addWidget(currentLabel, 0, 2);
  counters->addWidget(Current, 0, 3);
  counters->addWidget(Recycle, 0, 4);
  counters->addWidget(Auto, 0, 5);
  counters->setColumnStretch(1, 1);
  counters->setColumnStretch(3, 1);
  left->addWidget(panelButGroups);

  // The two lists, each beside its column of buttons, in two rows of equal height.
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(4);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(1, 1);

  // Paths are cut in the middle, keeping the file name; the whole path is in the row's tip.
  auto* paths = new PathDelegate(this);
  MainList = new QTreeView(panelLeft);
  MainList->setModel(equal_);
  MainList->setItemDelegate(paths);
  MainList->setRootIsDecorated(false);
  MainList->setItemsExpandable(false);
  MainList->setUniformRowHeights(true);
  MainList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  MainList->setSelectionBehavior(QAbstractItemView::SelectRows);
  MainList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MainList->setContextMenuPolicy(Qt::CustomContextMenu);
  MainList->setIconSize(QSize(16, 16));
  MainList->header()->setStretchLastSection(true);
  MainList->header()->setSectionsClickable(true);
  MainList->header()->setSortIndicatorShown(false);
  MainList->setMinimumWidth(120);
  grid->addWidget(MainList, 0, 0);

  // The button columns are packed tight: their heights set the window's smallest height.
  auto* equalButtons = new QVBoxLayout;
  equalButtons->setSpacing(2);
  ButtonFolder = button(panelLeft, FolderAction);
  ButtonErase = button(panelLeft, DeleteAction);
  Button3 = button(panelLeft, ShorcutAction);
  Button1 = button(panelLeft, Symblink);
  Button2 = button(panelLeft, HardlinkAction);
  ButtonClone = button(panelLeft, CloneAction);
  for (QToolButton* b : {ButtonFolder, ButtonErase, Button3, Button1, Button2, ButtonClone})
    equalButtons->addWidget(b);
  equalButtons->addStretch(1);
  // Which file of a group the actions keep; in the order of engine::KeepRule.
  KeepRule = new QComboBox(panelLeft);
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
  LogList = new QTreeView(panelLeft);
  LogList->setModel(groups_);
  LogList->setItemDelegateForColumn(1, paths);
  LogList->setRootIsDecorated(false);
  LogList->setItemsExpandable(false);
  LogList->setUniformRowHeights(true);
  LogList->setAllColumnsShowFocus(true);
  LogList->setSelectionMode(QAbstractItemView::SingleSelection);
  LogList->setSelectionBehavior(QAbstractItemView::SelectRows);
  LogList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LogList->setContextMenuPolicy(Qt::CustomContextMenu);
  LogList->setStatusTip(tr("Select a group of equal files"));
  LogList->header()->setStretchLastSection(true);
  LogList->header()->setSectionsClickable(true);
  // "Group" with the sort arrow beside it, in the font in use: the arrow appears at the first
  // sort and must not cut the caption.
  LogList->header()->setSortIndicatorShown(true);
  const int groupWidth = std::max(48, LogList->header()->sectionSizeHint(0));
  LogList->header()->setSortIndicatorShown(false);
  LogList->header()->resizeSection(0, groupWidth);
  LogList->setMinimumWidth(120);
  groupColumn->addWidget(LogList, 1);
  auto* summary = new QHBoxLayout;
  InfoEdit = MakeReadOnlyEdit(panelLeft, QString());
  Reclaim = MakeReadOnlyEdit(panelLeft, tr("Space that deleting the copies would free: hard links "
                                           "of the kept file and files under keep folders count "
                                           "for nothing"));
  // The figure is short; the summary line takes the rest of the width.
  Reclaim->setFixedWidth(Reclaim->fontMetrics().horizontalAdvance(tr("Reclaimable: 1,023.9 MiB")) +
                         12);
  summary->addWidget(InfoEdit, 1);
  summary->addWidget(Reclaim, 0);
  groupColumn->addLayout(summary);
  grid->addLayout(groupColumn, 1, 0);

  auto* groupButtons = new QVBoxLayout;
  groupButtons->setSpacing(2);
  Button6 = button(panelLeft, NextLogAction);
  Button7 = button(panelLeft, PrevLogAction);
  Button5 = button(panelLeft, OpenLogAction);
  Button8 = button(panelLeft, DelLogAction);
  Button9 = button(panelLeft, DelAllAction);
  for (QToolButton* b : {Button6, Button7, Button5, Button8}) groupButtons->addWidget(b);
  groupButtons->addStretch(1);
  groupButtons->addWidget(Button9);
  grid->addLayout(groupButtons, 1, 1);
  left->addLayout(grid, 1);

  // ---- Right column: preview and file information ----
  auto* panelRight = new QWidget(ColumnSplitter);
  auto* right = new QVBoxLayout(panelRight);
  right->setContentsMargins(0, 0, 0, 0);
  auto* panelAll = new QHBoxLayout;
  DoView = MakeCheck(panelRight, tr("&Preview files"), tr("Show a preview of files"), false);
  PreviewAll =
      MakeCheck(panelRight, tr("A&ll"), tr("Dump as text files with no predefined preview"), false);
  panelAll->addWidget(DoView);
  panelAll->addWidget(PreviewAll);
  panelAll->addStretch(1);
  right->addLayout(panelAll);

  Splitter = new QSplitter(Qt::Vertical, panelRight);
  Splitter->setChildrenCollapsible(false);
  PanelView = new QFrame(Splitter);
  PanelView->setFrameShape(QFrame::StyledPanel);
  PanelView->setFrameShadow(QFrame::Sunken);
  PanelView->setBackgroundRole(QPalette::Base);
  PanelView->setAutoFillBackground(true);
  PanelView->setMinimumHeight(40);
  PanelText = new QWidget(Splitter);
  auto* text = new QVBoxLayout(PanelText);
  text->setContentsMargins(0, 2, 0, 0);
  auto* infoLabel = new QLabel(tr("File information"), PanelText);
  QFont bold = infoLabel->font();
  bold.setBold(true);
  infoLabel->setFont(bold);
  Info = new QTextEdit(PanelText);
  Info->setReadOnly(true);
  // Names and link targets are text, never markup, however the panel is written to.
  Info->setAcceptRichText(false);
  Info->setLineWrapMode(QTextEdit::NoWrap);
  Info->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Info->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Info->setContextMenuPolicy(Qt::CustomContextMenu);
  Info->setStatusTip(tr("Information on the (first) selected file"));
  Info->setMinimumHeight(40);
  text->addWidget(infoLabel);
  text->addWidget(Info, 1);
  Splitter->addWidget(PanelView);
  Splitter->addWidget(PanelText);
  Splitter->setStretchFactor(0, 1);
  Splitter->setStretchFactor(1, 0);
  Splitter->handle(1)->setStatusTip(tr("Drag to change view heights"));
  right->addWidget(Splitter, 1);

  ColumnSplitter->addWidget(panelLeft);
  ColumnSplitter->addWidget(panelRight);
  // The left column keeps its width when the window grows; the preview takes the rest.
  ColumnSplitter->setStretchFactor(0, 0);
  ColumnSplitter->setStretchFactor(1, 1);
  ColumnSplitter->handle(1)->setStatusTip(tr("Drag to change the width of the preview"));
  columns->addWidget(ColumnSplitter, 1);

  setCentralWidget(central);
  statusBar()->setSizeGripEnabled(true);
  // The search's phase and how far it has come; shown only while a search runs.
  ProgressText = new QLabel(statusBar());
  ProgressBar = new QProgressBar(statusBar());
  ProgressBar->setTextVisible(false);
  ProgressBar->setMaximumWidth(ProgressBar->fontMetrics().horizontalAdvance(QStringLiteral("0")) *
                               12);
  statusBar()->addPermanentWidget(ProgressText);
  statusBar()->addPermanentWidget(ProgressBar);
  ProgressText->hide();
  ProgressBar->hide();
}

void TMainForm::ConnectSignals() {
  // The reset runs when the user edits the directory text or picks a history entry; the
  // program's own writes are flagged and skipped.
  connect(Directory, &QComboBox::editTextChanged, this, [this] {
    if (!programWrite_) DirectoryChange();
  });
  connect(Mb, &QLineEdit::textChanged, this, [this] { CurrentChange(); });
  connect(DoNotCheck, &QCheckBox::toggled, this, [this] { DoNotCheckClick(); });
  connect(DoView, &QCheckBox::toggled, this, [this] { DoViewClick(); });

  connect(LogList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection&) {
            LogListSelectItem(selected);
          });
  connect(LogList, &QTreeView::doubleClicked, this, [this] { OpenLogActionExecute(); });
  connect(LogList->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { LogListColumnClick(column); });
  connect(MainList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { MainListSelectItem(); });
  connect(MainList->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { MainListColumnClick(column); });

  connect(MainList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    PopupMenuEqual->popup(MainList->viewport()->mapToGlobal(pos));
  });
  connect(LogList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    PopupMenuGroups->popup(LogList->viewport()->mapToGlobal(pos));
  });
  connect(Info, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenuEdit->popup(Info->viewport()->mapToGlobal(pos)); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // The close is never refused: a running search is stopped and its worker waited for, a
  // batch stops at its next step, and the settings are saved when the window is destroyed.
  closing_ = true;
  StopSearch();
  actionHost_->bCancel = true;
  event->accept();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (HasPreview()) PreviewSetRect(PanelView->contentsRect());
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // The saved width of the left column and height of the information panel, now that the
  // splitters have their own sizes. Each splitter keeps both sides at least as large as their
  // controls need, whatever the settings file says.
  const int width = ColumnSplitter->width() - ColumnSplitter->handleWidth();
  const int w = std::max(0, std::min(leftWidth_, width));
  ColumnSplitter->setSizes({w, width - w});
  const int total = Splitter->height() - Splitter->handleWidth();
  const int h = std::max(0, std::min(infoHeight_, total - PanelView->minimumHeight()));
  Splitter->setSizes({total - h, h});
}

}  // namespace tspot::ui
