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
  groups_ = new GroupListModel(eng_, this);
  equal_ = new EqualFilesModel(eng_, this);
  setWindowTitle(QStringLiteral("Twinspot"));
  setWindowIcon(ApplicationIcon());
  CreateActions();
  BuildLayout();
  BuildMenus();
  ConnectSignals();

  // The design's size and a place on the primary screen; the saved settings override both.
  setMinimumSize(516, 480);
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

engine::SearchHost& TMainForm::Host() {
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

  auto* central = new QWidget(this);
  auto* columns = new QHBoxLayout(central);
  columns->setContentsMargins(4, 4, 4, 0);

  // ---- Left column ----
  auto* panelLeft = new QWidget(central);
  panelLeft->setFixedWidth(502);
  auto* left = new QVBoxLayout(panelLeft);
  left->setContentsMargins(0, 0, 0, 0);

  // The search strip.
  auto* panelUp = new QWidget(panelLeft);
  auto* up = new QGridLayout(panelUp);
  up->setContentsMargins(0, 0, 0, 0);
  up->setVerticalSpacing(3);
  Browse = button(panelUp, DirectoryAction);
  Browse->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  Directory = new QComboBox(panelUp);
  Directory->setEditable(true);
  Directory->setInsertPolicy(QComboBox::NoInsert);
  Directory->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  Directory->lineEdit()->setPlaceholderText(
      tr("Enter, select or drop the directory to start search"));
  Directory->setStatusTip(tr("Root directory in which to search, or several separated by \";\""));
  MaskEdit = new QComboBox(panelUp);
  MaskEdit->setEditable(true);
  MaskEdit->setInsertPolicy(QComboBox::NoInsert);
  MaskEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  MaskEdit->lineEdit()->setPlaceholderText(QStringLiteral("*.*"));
  MaskEdit->setStatusTip(tr("File mask, such as *.jpg"));
  // A line edit keeps at most 32,767 characters by default, while the histories keep any
  // length: the text shown, searched and saved must be the whole text.
  for (QComboBox* box : {Directory, MaskEdit})
    box->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
  SubDirectories = MakeCheck(panelUp, tr("Search in s&ubdirectories"),
                             tr("Continue search into subdirectories"), true);
  auto* mbLabel = new QLabel(tr("C&ompare first  "), panelUp);
  Mb = new QLineEdit(panelUp);
  Mb->setPlaceholderText(tr("All"));
  Mb->setStatusTip(tr("Megabits of file contentsto compare (0 for all data)"));
  Mb->setFixedWidth(60);
  Mb->setMaxLength(std::numeric_limits<int>::max());
  mbLabel->setBuddy(Mb);
  auto* mbUnit = new QLabel(QStringLiteral("Mb"), panelUp);
  SameName = MakeCheck(panelUp, tr("Same na&me"),
                       tr("Include only files with the same name (and extension)"), false);
  DoNotCheck = MakeCheck(panelUp, tr("Do &not check links"),
                         tr("Do not check if files a shorcuts or links"), false);
  IgnoreLinks = MakeCheck(panelUp, tr("&Ignore links"),
                          tr("Ignore files that are shortcuts or links"), false);
  IncludeEmpty =
      MakeCheck(panelUp, tr("Include &empty files"), tr("Include files without contents"), false);
  Go = button(panelUp, SearchAction);
  Cancel = button(panelUp, CancelAction1);
  ButtonHelp = button(panelUp, HelpAction);
  ButtonAbout = button(panelUp, AboutAction);

  auto* row0 = new QHBoxLayout;
  row0->addWidget(Browse);
  row0->addWidget(Directory, 1);
  up->addLayout(row0, 0, 0, 1, 4);
  auto* row1 = new QHBoxLayout;
  row1->addWidget(MaskEdit, 1);
  row1->addWidget(SubDirectories);
  row1->addWidget(mbLabel);
  row1->addWidget(Mb);
  row1->addWidget(mbUnit);
  up->addLayout(row1, 1, 0, 1, 4);
  up->addWidget(SameName, 2, 0);
  up->addWidget(DoNotCheck, 2, 1);
  up->addWidget(IgnoreLinks, 2, 2);
  up->addWidget(IncludeEmpty, 2, 3);
  up->addWidget(Go, 3, 0);
  up->addWidget(Cancel, 3, 1);
  up->addWidget(ButtonHelp, 3, 2);
  up->addWidget(ButtonAbout, 3, 3);
  left->addWidget(panelUp);

  // Counters and the two action options.
  auto* panelButGroups = new QWidget(panelLeft);
  auto* counters = new QHBoxLayout(panelButGroups);
  counters->setContentsMargins(0, 2, 0, 2);
  Total = MakeReadOnlyEdit(panelButGroups, tr("Number of scanned files"));
  Current = MakeReadOnlyEdit(panelButGroups, tr("Currently scanned file"));
  auto* totalLabel = new QLabel(tr("Total   "), panelButGroups);
  totalLabel->setBuddy(Total);
  auto* currentLabel = new QLabel(tr("Current   "), panelButGroups);
  currentLabel->setBuddy(Current);
  Recycle =
      MakeCheck(panelButGroups, tr("Recycle &bin"), tr("Erase files to the recycle bin"), true);
  Auto = MakeCheck(panelButGroups, tr("&Auto advance"),
                   tr("Go to the next group of equal files after any operation"), true);
  counters->addWidget(totalLabel);
  counters->addWidget(Total, 1);
  counters->addWidget(currentLabel);
  counters->addWidget(Current, 1);
  counters->addWidget(Recycle);
  counters->addWidget(Auto);
  left->addWidget(panelButGroups);

  // The two lists, each beside its column of buttons, in two rows of equal height.
  auto* grid = new QGridLayout;
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(1, 1);

  MainList = new QTreeView(panelLeft);
  MainList->setModel(equal_);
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
  grid->addWidget(MainList, 0, 0);

  auto* equalButtons = new QVBoxLayout;
  ButtonFolder = button(panelLeft, FolderAction);
  ButtonErase = button(panelLeft, DeleteAction);
  Button3 = button(panelLeft, ShorcutAction);
  Button1 = button(panelLeft, Symblink);
  Button2 = button(panelLeft, HardlinkAction);
  ButtonClone = button(panelLeft, CloneAction);
  for (QToolButton* b : {ButtonFolder, ButtonErase, Button3, Button1, Button2, ButtonClone})
    equalButtons->addWidget(b);
  equalButtons->addStretch(1);
  grid->addLayout(equalButtons, 0, 1);

  auto* groupColumn = new QVBoxLayout;
  LogList = new QTreeView(panelLeft);
  LogList->setModel(groups_);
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
  LogList->header()->setSortIndicatorShown(false);
  LogList->header()->resizeSection(0, 48);
  groupColumn->addWidget(LogList, 1);
  InfoEdit = MakeReadOnlyEdit(panelLeft, QString());
  groupColumn->addWidget(InfoEdit);
  grid->addLayout(groupColumn, 1, 0);

  auto* groupButtons = new QVBoxLayout;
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
  columns->addWidget(panelLeft);

  // ---- Right column: preview and file information ----
  auto* panelRight = new QWidget(central);
  auto* right = new QVBoxLayout(panelRight);
  right->setContentsMargins(0, 0, 0, 0);
  auto* panelAll = new QHBoxLayout;
  DoView = MakeCheck(panelRight, tr("&Preview files"), tr("Show a preview of files"), false);
  PreviewAll =
      MakeCheck(panelRight, tr("A&ll"), tr("Dump as text files with no predefined oreview"), false);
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
  text->addWidget(infoLabel);
  text->addWidget(Info, 1);
  Splitter->addWidget(PanelView);
  Splitter->addWidget(PanelText);
  Splitter->setStretchFactor(0, 1);
  Splitter->setStretchFactor(1, 0);
  Splitter->handle(1)->setStatusTip(tr("Drag to change view heights"));
  right->addWidget(Splitter, 1);
  columns->addWidget(panelRight, 1);

  setCentralWidget(central);
  statusBar()->setSizeGripEnabled(true);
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
  // The close is never refused; a running search, comparison or batch stops at its next poll
  // and the settings are saved when the window is destroyed.
  closing_ = true;
  eng_.bCancel = true;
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
  // The saved height of the information panel, now that the splitter has its own height.
  const int total = Splitter->height() - Splitter->handleWidth();
  const int h = std::max(0, std::min(infoHeight_, total - PanelView->minimumHeight()));
  Splitter->setSizes({total - h, h});
}

}  // namespace tspot::ui
