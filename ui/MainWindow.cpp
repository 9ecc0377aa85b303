// The window's construction, the event bindings, and the window's own events (close, resize,
// first show).
#include "ui/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

#include "ui/AboutBox.h"
#include "ui/Dialogs.h"
#include "ui/EqualFilesModel.h"
#include "ui/FolderView.h"
#include "ui/GroupListModel.h"
#include "ui/Icons.h"
#include "ui/SearchRun.h"
#include "ui/WindowActionHost.h"
#include "ui/WindowHost.h"

namespace tspot::ui {

MainWindow::MainWindow(const std::string& settingsFile, QWidget* parent)
    : QMainWindow(parent), host_(std::make_unique<WindowHost>(*this)), settingsFile_(settingsFile) {
  const auto lookup = [this](int index) { return Record(index); };
  groups_ = new GroupListModel(
      lookup, [this](int anchor) { return GroupEntriesOf(anchor); },
      [this]() -> const engine::KeepPolicy& { return result_.Keep; }, this);
  equal_ = new EqualFilesModel(lookup, this);
  setWindowTitle(QStringLiteral("Twinspot"));
  setWindowIcon(ApplicationIcon());
  CreateActions();
  BuildLayout();
  BuildMenus();
  ScopeListKeys();
  ConnectSignals();
  SetUpKeys();
  // The sort arrows show the default orders from the start.
  GroupHeaderClicked(-1);
  EqualHeaderClicked(-1);

  // The design's size and a place on the primary screen; the saved settings override both. The
  // smallest size is the one the layout needs, so no control ever covers another.
  resize(764, 542);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect free = screen->availableGeometry();
    move(free.x() + std::max(0, (free.width() - width()) / 2),
         free.y() + std::max(0, (free.height() - height()) / 2));
  }

  infoPanel_ = std::make_unique<preview::InfoPanel>(FileInfoText);
  AboutDialog = new AboutBox(this);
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
  ShowList = [this](const QString& caption, const QString& text, const QStringList& lines) {
    ShowListDialog(this, caption, text, lines);
  };

  LoadSettings();
  SetUpDirectoryInput();
  SetUpUndo();
  SetUpMarks();
  SetUpKeep();
  SetUpResultFiles();
  // The "Folders" view: the duplicate folders of the result; a folder it moved to the trash
  // takes its files out of the groups.
  InstallFolderView(
      *this, [this] { return resultOptions_; },
      [this](const std::string& folder) {
        for (size_t i = 0; i < result_.FileRecords.size(); ++i)
          if (result_.FileRecords[i].Path().starts_with(folder)) NoteGone(static_cast<int>(i));
        FollowFiles(false);
        UpdateUndoAction();
      },
      [this] { return actionHost_->GetJournal(); });
  SetUpCompare();

  PreviewToggled();
  UpdateEqualActions();
  UpdateGroupActions();
  DirectoryChange();
  PlaceOnScreen();
}

MainWindow::~MainWindow() {
  // A batch still under way ends here: its journal run is closed while the window lives.
  closing_ = true;
  EndBatch();
  EndMarked();
  SaveSettings();
  DestroyPreview();
  // The views outlive this part of the window (they go with the widgets) and may still ask
  // for rows while they hide: rows whose records are gone must not be left to them.
  quietGroupRemoval_ = true;
  equal_->Clear();
  groups_->Clear();
}

WindowHost& MainWindow::Host() {
  return *host_;
}

void MainWindow::ConnectSignals() {
  // The reset runs when the user edits the directory text or picks a history entry; the
  // program's own writes are flagged and skipped.
  connect(DirectoryBox, &QComboBox::editTextChanged, this, [this] {
    if (!programWrite_) DirectoryChange();
  });
  connect(CompareFirstEdit, &QLineEdit::textChanged, this, [this] { CurrentFieldEdited(); });
  connect(SkipLinkCheck, &QCheckBox::toggled, this, [this] { LinkCheckToggled(); });
  connect(PreviewCheck, &QCheckBox::toggled, this, [this] { PreviewToggled(); });
  connect(UnreadableButton, &QToolButton::clicked, this, [this] { ShowUnreadable(); });

  connect(GroupListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection&) {
            GroupSelectionChanged(selected);
          });
  connect(GroupListView, &QTreeView::doubleClicked, this, [this] { RefreshGroup(); });
  connect(GroupListView->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { GroupHeaderClicked(column); });
  connect(EqualFilesView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { EqualSelectionChanged(); });
  connect(EqualFilesView->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { EqualHeaderClicked(column); });
  // The filter applies once typing pauses: a keystroke does not go over 100,000 groups.
  filterPause_ = new QTimer(this);
  filterPause_->setSingleShot(true);
  filterPause_->setInterval(150);
  connect(filterPause_, &QTimer::timeout, this, [this] { ApplyGroupFilter(); });
  for (QLineEdit* e : {GroupFilterEdit, GroupMinSizeEdit}) {
    connect(e, &QLineEdit::textChanged, filterPause_, qOverload<>(&QTimer::start));
    connect(e, &QLineEdit::returnPressed, this, [this] { ApplyGroupFilter(); });
  }

  connect(EqualFilesView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    EqualFilesMenu->popup(EqualFilesView->viewport()->mapToGlobal(pos));
  });
  connect(GroupListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    GroupListMenu->popup(GroupListView->viewport()->mapToGlobal(pos));
  });
  connect(FileInfoText, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    InfoTextMenu->popup(FileInfoText->viewport()->mapToGlobal(pos));
  });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The close is never refused: a running search is stopped and its worker waited for, a
  // batch stops at its next step, and the settings are saved when the window is destroyed.
  closing_ = true;
  StopSearch();
  actionHost_->StopRequested = true;
  event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (HasPreview()) PreviewSetRect(PreviewArea->contentsRect());
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // The saved width of the left column and height of the information panel, now that the
  // splitters have their own sizes. Each splitter keeps both sides at least as large as their
  // controls need, whatever the settings file says. Without a saved width the lists take the
  // larger share, the preview the rest.
  const int width = ColumnSplitter->width() - ColumnSplitter->handleWidth();
  const int left = leftWidthSaved_ ? leftWidth_ : width * 63 / 100;
  const int w = std::max(0, std::min(left, width));
  ColumnSplitter->setSizes({w, width - w});
  const int total = PreviewSplitter->height() - PreviewSplitter->handleWidth();
  const int h = std::max(0, std::min(infoHeight_, total - PreviewArea->minimumHeight()));
  PreviewSplitter->setSizes({total - h, h});
}

}  // namespace tspot::ui
