// The window's commands: every action with its caption, status-bar hint, shortcut, picture
// and initial state, bound to its handler; and the popup menus that show them.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QStatusBar>
#include <QTextEdit>
#include <QTreeView>

#include "ui/Icons.h"
#include "ui/MainForm.h"

namespace tspot::ui {

void TMainForm::CreateActions() {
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
  DirectoryAction =
      make(tr("&Directory..."), tr("Browse the disk for the root directory in which to search"), {},
           4, true);
  SearchAction = make(tr("&Search"), tr("Start searching equal files"), {}, 5, true);
  CancelAction1 = make(tr("Cancel"), tr("Cancel search"), {K(Qt::Key_Escape)}, 6, false);
  FolderAction = make(tr("&Folder"), tr("Open the folder containing the selected files"),
                      {K(Qt::CTRL | Qt::Key_Return), K(Qt::CTRL | Qt::Key_Enter)}, 13, true);
  DeleteAction = make(tr("Delete"), tr("Delete from the disk the selected file(s)"),
                      {K(Qt::Key_Delete)}, 14, true);
  HardlinkAction = make(tr("Hard link"), tr("Substitute a hard link for this file(s)"),
                        {K(Qt::CTRL | Qt::Key_Delete)}, 3, true);
  Symblink = make(tr("Symbolic link"), tr("Substitute a symbolic link for this file"),
                  {K(Qt::SHIFT | Qt::Key_Delete)}, 2, true);
  ShorcutAction = make(tr("Shortcut"), tr("Substitute a shortcut for this file(s)"),
                       {K(Qt::ALT | Qt::Key_Delete)}, 1, true);
  Explorer = make(tr("Explorer &menu"), tr("Open the context menu for the selected file(s)"),
                  {K(Qt::Key_F10)}, 19, true);
  FindAllAction = make(tr("Find all"), tr("Find all groups of equal files"), {}, 16, true);
  NextLogAction =
      make(tr("Next"), tr("Next group of equal files"), {K(Qt::Key_PageDown)}, 11, false);
  PrevLogAction =
      make(tr("Previous"), tr("Previous group of equal files"), {K(Qt::Key_PageUp)}, 12, false);
  DelLogAction = make(tr("&Remove"),
                      tr("Remove the selected group from the list (not the files from the disk)"),
                      {}, 15, false);
  DelAllAction =
      make(tr("&Clear"), tr("Remove all groups from the list (not the files from the disk)"), {},
           18, false);
  OpenLogAction = make(tr("Refresh"), tr("Display (again) this group of equal files"),
                       {K(Qt::Key_F5)}, 17, false);
  AboutAction = make(tr("About..."), tr("Information on the program"), {}, 8, true);
  HelpAction = make(tr("Help..."), tr("Open the help system"), {}, 7, true);
  DeleteAll =
      make(tr("Delete all"), tr("Delete all equal files except the first one"), {}, 20, true);
  ShortcutAll =
      make(tr("Shortcut all"), tr("Replace with a shortcut all equal files except the first one"),
           {}, 21, true);
  SoftAll =
      make(tr("Symbolic link all"),
           tr("Replace with a symbolic link all equal files except the first one"), {}, 22, true);
  HardAll = make(tr("Hard link all"),
                 tr("Replace with a hard link all equal files except the first one"), {}, 23, true);
  Original =
      make(tr("Copy"), tr("Replace shortcuts and links by a copy of the original target file"),
           {K(Qt::Key_Insert)}, 10, true);
  OriginalAll =
      make(tr("Copy all"), tr("Replace all shortcuts and links by copies of the original targets"),
           {}, 9, true);
  CloneAction = make(tr("Clone"),
                     tr("Share the data of the selected files with the kept file; every file "
                        "stays a separate file"),
                     {K(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)}, 24, true);
  CloneAll = make(tr("Clone all"),
                  tr("Share the data of all equal files with the first one; every file stays a "
                     "separate file"),
                  {}, 25, true);

  auto bind = [this](QAction* a, void (TMainForm::*handler)()) {
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind(DirectoryAction, &TMainForm::DirectoryActionExecute);
  bind(SearchAction, &TMainForm::SearchActionExecute);
  bind(CancelAction1, &TMainForm::CancelAction1Execute);
  bind(FolderAction, &TMainForm::FolderActionExecute);
  bind(DeleteAction, &TMainForm::DeleteActionExecute);
  bind(HardlinkAction, &TMainForm::HardlinkActionExecute);
  bind(Symblink, &TMainForm::SoftlinkActionExecute);
  bind(ShorcutAction, &TMainForm::ShorcutActionExecute);
  bind(Explorer, &TMainForm::ExplorerExecute);
  bind(NextLogAction, &TMainForm::NextLogActionExecute);
  bind(PrevLogAction, &TMainForm::PrevLogActionExecute);
  bind(DelLogAction, &TMainForm::DelLogActionExecute);
  bind(DelAllAction, &TMainForm::DelAllActionExecute);
  bind(OpenLogAction, &TMainForm::OpenLogActionExecute);
  bind(AboutAction, &TMainForm::AboutActionExecute);
  bind(HelpAction, &TMainForm::HelpActionExecute);
  bind(Original, &TMainForm::OriginalExecute);
  bind(CloneAction, &TMainForm::CloneActionExecute);
  // Find all is run by the search itself and bound to no control.
  for (QAction* a : {DeleteAll, ShortcutAll, SoftAll, HardAll, OriginalAll, CloneAll})
    connect(a, &QAction::triggered, this, [this, a] { DeleteAllExecute(a); });
}

void TMainForm::ScopeListKeys() {
  // Del and its variants act on the selected files only where those files are shown: in the
  // equal-files list (or on the action's own button or menu item). Pressed in the group list
  // or anywhere else in the window they would delete or replace a file the user is not
  // looking at, without a question.
  for (QAction* a : {DeleteAction, HardlinkAction, Symblink, ShorcutAction, CloneAction}) {
    removeAction(a);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    MainList->addAction(a);
  }
  // In the group list, Del removes the selected group row ("Remove"), as a list's Del key
  // does; the files stay.
  DelLogAction->setShortcut(QKeySequence(Qt::Key_Delete));
  removeAction(DelLogAction);
  DelLogAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  LogList->addAction(DelLogAction);
}

void TMainForm::BuildMenus() {
  // A popup menu is a window of its own: its items' hints are put on the status bar here.
  auto showHints = [this](QMenu* menu) {
    connect(menu, &QMenu::hovered, this,
            [this](QAction* a) { statusBar()->showMessage(a->statusTip()); });
    connect(menu, &QMenu::aboutToHide, this, [this] { statusBar()->clearMessage(); });
  };

  PopupMenuEqual = new QMenu(this);
  PopupMenuEqual->addActions({NextLogAction, PrevLogAction});
  PopupMenuEqual->addSeparator();
  PopupMenuEqual->addActions(
      {FolderAction, DeleteAction, ShorcutAction, Symblink, HardlinkAction, CloneAction, Original});
  PopupMenuEqual->addSeparator();
  PopupMenuEqual->addActions({DeleteAll, ShortcutAll, SoftAll, HardAll, CloneAll, OriginalAll});
  PopupMenuEqual->addSeparator();
  PopupMenuEqual->addAction(Explorer);
  connect(PopupMenuEqual, &QMenu::aboutToShow, this, [this] { PopupMenuEqualPopup(); });
  showHints(PopupMenuEqual);

  PopupMenuGroups = new QMenu(this);
  PopupMenuGroups->addActions({NextLogAction, PrevLogAction, OpenLogAction});
  PopupMenuGroups->addSeparator();
  PopupMenuGroups->addActions({DelLogAction, DelAllAction});
  // A search option kept with the settings; groups found through it are proposals that every
  // action proves byte for byte first.
  UseCacheAction = new QAction(tr("Use the contents &cache"), this);
  UseCacheAction->setStatusTip(
      tr("Searches do not read again files unchanged since an earlier search: their digests "
         "are kept in the contents cache"));
  UseCacheAction->setCheckable(true);
  UseCacheAction->setChecked(true);
  PopupMenuGroups->addSeparator();
  PopupMenuGroups->addAction(UseCacheAction);
  connect(PopupMenuGroups, &QMenu::aboutToShow, this, [this] { PopupMenuGroupsPopup(); });
  showHints(PopupMenuGroups);

  // The information panel's own menu.
  PopupMenuEdit = new QMenu(this);
  SelAll = PopupMenuEdit->addAction(tr("Select all"));
  CopySelection = PopupMenuEdit->addAction(tr("Copy selection"));
  CopySelection->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  CopySelection->setStatusTip(tr("Copy selected text to the clipboard"));
  connect(SelAll, &QAction::triggered, this, [this] { Info->selectAll(); });
  connect(CopySelection, &QAction::triggered, this, [this] { Info->copy(); });
  connect(PopupMenuEdit, &QMenu::aboutToShow, this, [this] { PopupMenuEditPopup(); });
  showHints(PopupMenuEdit);
}

void TMainForm::PopupMenuEditPopup() {
  CopySelection->setEnabled(Info->textCursor().hasSelection());
  SelAll->setEnabled(!Info->document()->isEmpty());
}

}  // namespace tspot::ui
