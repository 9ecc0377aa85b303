// The window's commands: every action with its caption, status-bar hint, shortcut, picture
// and initial state, bound to its handler; and the popup menus that show them.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QTreeView>

#include "ui/Icons.h"
#include "ui/MainWindow.h"

namespace tspot::ui {

void MainWindow::CreateActions() {
  auto make = [this](const QString& caption, const QString& hint, QList<QKeySequence> keys,
                     int image, bool enabled) {
    auto* a = new QAction(ActionImage(image), caption, this);
    // Buttons show the caption as written, with its mnemonic.
    a->setIconText(caption);
    a->setStatusTip(hint);
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    a->setEnabled(enabled);
    // Part of the window, so that the shortcut fires while the window is active.
    addAction(a);
    return a;
  };
  using K = QKeySequence;
  BrowseAction = make(tr("&Directory..."),
                      tr("Browse the disk for the root directory in which to search"), {}, 4, true);
  SearchAction = make(tr("&Search"), tr("Start searching equal files"), {}, 5, true);
  CancelSearchAction = make(tr("Cancel"), tr("Cancel search"), {K(Qt::Key_Escape)}, 6, false);
  OpenFolderAction = make(tr("&Folder"), tr("Open the folder containing the selected files"),
                          {K(Qt::CTRL | Qt::Key_Return), K(Qt::CTRL | Qt::Key_Enter)}, 13, true);
  DeleteAction = make(tr("Delete"), tr("Delete from the disk the selected file(s)"),
                      {K(Qt::Key_Delete)}, 14, true);
  HardLinkAction = make(tr("Hard link"), tr("Substitute a hard link for this file(s)"),
                        {K(Qt::CTRL | Qt::Key_Delete)}, 3, true);
  SymlinkAction = make(tr("Symbolic link"), tr("Substitute a symbolic link for this file"),
                       {K(Qt::SHIFT | Qt::Key_Delete)}, 2, true);
  ShortcutAction = make(tr("Shortcut"), tr("Substitute a shortcut for this file(s)"),
                        {K(Qt::ALT | Qt::Key_Delete)}, 1, true);
  ContextMenuAction =
      make(tr("Explorer &menu"), tr("Open the context menu for the selected file(s)"),
           {K(Qt::Key_F10)}, 19, true);
  FindAllAction = make(tr("Find all"), tr("Find all groups of equal files"), {}, 16, true);
  NextGroupAction =
      make(tr("Next"), tr("Next group of equal files"), {K(Qt::Key_PageDown)}, 11, false);
  PreviousGroupAction =
      make(tr("Previous"), tr("Previous group of equal files"), {K(Qt::Key_PageUp)}, 12, false);
  RemoveGroupAction = make(
      tr("&Remove"), tr("Remove the selected group from the list (not the files from the disk)"),
      {}, 15, false);
  ClearGroupsAction =
      make(tr("&Clear"), tr("Remove all groups from the list (not the files from the disk)"), {},
           18, false);
  RefreshGroupAction = make(tr("Refresh"), tr("Display (again) this group of equal files"),
                            {K(Qt::Key_F5)}, 17, false);
  AboutAction = make(tr("About..."), tr("Information on the program"), {}, 8, true);
  HelpAction = make(tr("Help..."), tr("Open the help system"), {}, 7, true);
  DeleteAllAction =
      make(tr("Delete all"), tr("Delete all equal files except the first one"), {}, 20, true);
  ShortcutAllAction =
      make(tr("Shortcut all"), tr("Replace with a shortcut all equal files except the first one"),
           {}, 21, true);
  SymlinkAllAction =
      make(tr("Symbolic link all"),
           tr("Replace with a symbolic link all equal files except the first one"), {}, 22, true);
  HardLinkAllAction =
      make(tr("Hard link all"), tr("Replace with a hard link all equal files except the first one"),
           {}, 23, true);
  CopyOriginalAction =
      make(tr("Copy"), tr("Replace shortcuts and links by a copy of the original target file"),
           {K(Qt::Key_Insert)}, 10, true);
  CopyOriginalAllAction =
      make(tr("Copy all"), tr("Replace all shortcuts and links by copies of the original targets"),
           {}, 9, true);
  CloneAction = make(tr("Clone"),
                     tr("Share the data of the selected files with the kept file; every file "
                        "stays a separate file"),
                     {K(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)}, 24, true);
  CloneAllAction =
      make(tr("Clone all"),
           tr("Share the data of all equal files with the first one; every file stays a "
              "separate file"),
           {}, 25, true);

  auto bind = [this](QAction* a, void (MainWindow::*handler)()) {
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind(BrowseAction, &MainWindow::BrowseForDirectory);
  bind(SearchAction, &MainWindow::StartSearch);
  bind(CancelSearchAction, &MainWindow::CancelSearch);
  bind(OpenFolderAction, &MainWindow::OpenContainingFolder);
  bind(DeleteAction, &MainWindow::DeleteSelected);
  bind(HardLinkAction, &MainWindow::HardLinkSelected);
  bind(SymlinkAction, &MainWindow::SymlinkSelected);
  bind(ShortcutAction, &MainWindow::ShortcutSelected);
  bind(ContextMenuAction, &MainWindow::OpenFileContextMenu);
  bind(NextGroupAction, &MainWindow::GoToNextGroup);
  bind(PreviousGroupAction, &MainWindow::GoToPreviousGroup);
  bind(RemoveGroupAction, &MainWindow::RemoveSelectedGroup);
  bind(ClearGroupsAction, &MainWindow::ClearGroupList);
  bind(RefreshGroupAction, &MainWindow::RefreshGroup);
  bind(AboutAction, &MainWindow::OpenAboutBox);
  bind(HelpAction, &MainWindow::OpenHelp);
  bind(CopyOriginalAction, &MainWindow::CopyOriginalSelected);
  bind(CloneAction, &MainWindow::CloneSelected);
  // Find all is run by the search itself and bound to no control.
  for (QAction* a : {DeleteAllAction, ShortcutAllAction, SymlinkAllAction, HardLinkAllAction,
                     CopyOriginalAllAction, CloneAllAction})
    connect(a, &QAction::triggered, this, [this, a] { RunBatchAction(a); });
}

void MainWindow::ScopeListKeys() {
  // Del and its variants act on the selected files only where those files are shown: in the
  // equal-files list (or on the action's own button or menu item). Pressed in the group list
  // or anywhere else in the window they would delete or replace a file the user is not
  // looking at, without a question.
  for (QAction* a : {DeleteAction, HardLinkAction, SymlinkAction, ShortcutAction, CloneAction}) {
    removeAction(a);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    EqualFilesView->addAction(a);
  }
  // In the group list, Del removes the selected group row ("Remove"), as a list's Del key
  // does; the files stay.
  RemoveGroupAction->setShortcut(QKeySequence(Qt::Key_Delete));
  removeAction(RemoveGroupAction);
  RemoveGroupAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  GroupListView->addAction(RemoveGroupAction);
}

void MainWindow::BuildMenus() {
  // A popup menu is a window of its own: its items' hints are put on the status bar here.
  auto showHints = [this](QMenu* menu) {
    connect(menu, &QMenu::hovered, this,
            [this](QAction* a) { statusBar()->showMessage(a->statusTip()); });
    connect(menu, &QMenu::aboutToHide, this, [this] { statusBar()->clearMessage(); });
  };

  // The menu bar: every command of the window has a place there, so that a keyboard user
  // finds it with Alt and its letter.
  FileMenu = menuBar()->addMenu(tr("&File"));
  QuitAction = new QAction(tr("&Quit"), this);
  QuitAction->setShortcut(QKeySequence::Quit);
  QuitAction->setStatusTip(tr("Close the window"));
  connect(QuitAction, &QAction::triggered, this, &QWidget::close);
  FileMenu->addAction(QuitAction);
  EditMenu = menuBar()->addMenu(tr("&Edit"));
  MarkMenu = menuBar()->addMenu(tr("&Mark"));
  HelpMenu = menuBar()->addMenu(tr("&Help"));
  HelpMenu->addActions({HelpAction, AboutAction});
  for (QMenu* m : {FileMenu, EditMenu, MarkMenu, HelpMenu}) showHints(m);

  EqualFilesMenu = new QMenu(this);
  EqualFilesMenu->addActions({NextGroupAction, PreviousGroupAction});
  EqualFilesMenu->addSeparator();
  EqualFilesMenu->addActions({OpenFolderAction, DeleteAction, ShortcutAction, SymlinkAction,
                              HardLinkAction, CloneAction, CopyOriginalAction});
  EqualFilesMenu->addSeparator();
  EqualFilesMenu->addActions({DeleteAllAction, ShortcutAllAction, SymlinkAllAction,
                              HardLinkAllAction, CloneAllAction, CopyOriginalAllAction});
  EqualFilesMenu->addSeparator();
  EqualFilesMenu->addAction(ContextMenuAction);
  connect(EqualFilesMenu, &QMenu::aboutToShow, this, [this] { UpdateEqualActions(); });
  showHints(EqualFilesMenu);

  GroupListMenu = new QMenu(this);
  GroupListMenu->addActions({NextGroupAction, PreviousGroupAction, RefreshGroupAction});
  GroupListMenu->addSeparator();
  GroupListMenu->addActions({RemoveGroupAction, ClearGroupsAction});
  // A search option kept with the settings; groups found through it are proposals that every
  // action proves byte for byte first.
  UseCacheAction = new QAction(tr("Use the contents &cache"), this);
  UseCacheAction->setStatusTip(
      tr("Searches do not read again files unchanged since an earlier search: their digests "
         "are kept in the contents cache"));
  UseCacheAction->setCheckable(true);
  UseCacheAction->setChecked(true);
  GroupListMenu->addSeparator();
  GroupListMenu->addAction(UseCacheAction);
  connect(GroupListMenu, &QMenu::aboutToShow, this, [this] { UpdateGroupActions(); });
  showHints(GroupListMenu);

  // The information panel's own menu.
  InfoTextMenu = new QMenu(this);
  SelectAllInfoAction = InfoTextMenu->addAction(tr("Select all"));
  CopyInfoAction = InfoTextMenu->addAction(tr("Copy selection"));
  CopyInfoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  CopyInfoAction->setStatusTip(tr("Copy selected text to the clipboard"));
  connect(SelectAllInfoAction, &QAction::triggered, this, [this] { FileInfoText->selectAll(); });
  connect(CopyInfoAction, &QAction::triggered, this, [this] { FileInfoText->copy(); });
  connect(InfoTextMenu, &QMenu::aboutToShow, this, [this] { UpdateInfoMenu(); });
  showHints(InfoTextMenu);
}

void MainWindow::UpdateInfoMenu() {
  CopyInfoAction->setEnabled(FileInfoText->textCursor().hasSelection());
  SelectAllInfoAction->setEnabled(!FileInfoText->document()->isEmpty());
}

}  // namespace tspot::ui
