#pragma once
// The main window "Twinspot". It holds every control and action of the program, runs searches
// on a worker (SearchRun) and keeps the result of the last one, whose groups it shows. Its
// code is split by concern:
//   MainWindow.cpp           construction, event bindings, window events
//   MainWindowLayout.cpp     the controls and their arrangement
//   MainWindowActionTable.cpp the action table and the popup menus
//   MainWindowActions.cpp    the duplicate actions (through WindowActionHost), the context
//                          menu, help and about
//   MainWindowDirectory.cpp  the directory input: the folder dialog, drops, completion
//   MainWindowPreview.cpp    the preview pane and the file information panel
//   MainWindowSettings.cpp   reading the settings at start-up and saving them at the end
//   MainWindowKeep.cpp       the keep folders and the keep rule
//   MainWindowOptions.cpp    the "Options" drop-down: hidden files, size bounds, excluded
//                          folders, only across folders
//   MainWindowResults.cpp    the File menu's Save results and Open results
//   MainWindowSearch.cpp     search, cancel, reset, command-line start, the progress and
//                          result fields
//   MainWindowLists.cpp      the group list and the equal-files list: selection, navigation,
//                          sorting, removal, the enabling passes, DrawItem
//   MainWindowMarks.cpp      the marks across groups, the Mark menu and its runs on the marked
//                          files, and the result following every action and undo

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "actions/ActionHost.h"
#include "actions/Batch.h"
#include "actions/FoundGroups.h"
#include "actions/MarkedRun.h"
#include "actions/Marks.h"
#include "engine/SearchOptions.h"
#include "engine/SearchProgress.h"
#include "engine/SearchResult.h"
#include "preview/InfoPanel.h"
#include "preview/PreviewPane.h"
#include "ui/FoundRecords.h"
#include "ui/WindowPlacement.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QItemSelection;
class QLineEdit;
class QLabel;
class QLayout;
class QMenu;
class QProgressBar;
class QSplitter;
class QTextEdit;
class QTimer;
class QToolButton;
class QTreeView;

namespace tspot::ui {

class AboutBox;
class CompareWindow;
class EqualFilesModel;
class GroupListModel;
class SearchRun;
class WindowActionHost;
class WindowHost;
struct FoundGroup;
struct FoundSoFar;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window and runs its start-up: reads every setting from `settingsFile` (empty:
  // the default settings file), then resets the catalogue.
  explicit MainWindow(const std::string& settingsFile = {}, QWidget* parent = nullptr);
  // Saves every setting to the same file.
  ~MainWindow() override;

  // Root directories from the command line, as the bytes received. On the first idle moment
  // they become the directory text, joined with ";", the mask is emptied and a search runs.
  void StartWithRoots(std::vector<std::string> roots);

  // The result of the last search (empty while one runs: its groups arrive as copies).
  engine::SearchResult& Result() { return result_; }
  // The search's inputs as the controls hold them.
  WindowHost& Host();
  GroupListModel& Groups() { return *groups_; }
  EqualFilesModel& EqualFiles() { return *equal_; }
  const std::string& SettingsFile() const { return settingsFile_; }

  // ---- The rows of the equal-files list, for the duplicate actions ----
  struct EqualRow {
    int index;  // catalogue index: eng.FileRecords[index] holds the path (bytes) and FileRecord
    bool selected;
  };
  // Every row in display order.
  std::vector<EqualRow> EqualFileRows();
  // Row number of the first selected row (nearest the top), or -1.
  int FirstSelectedEqualRow();
  void SetEqualRowSelected(int row, bool selected);
  // Removes a row (after its file was deleted or replaced).
  void RemoveEqualRow(int row);
  // Repaints a row after its FileRecord changed (path, kind, target).
  void RefreshEqualRow(int row);
  // Index of the selected group row, or -1.
  int SelectedGroupRow();
  // Selects a group row, which lists its group.
  void SelectGroupRow(int row);
  // Sets the selection of the equal-files rows, in row order, and makes the first selected
  // row current.
  void SelectEqualRows(const std::vector<bool>& selected);
  // The record of catalogue entry `index`: from the result, or while a search runs from the
  // copies of the groups found so far; null when there is none.
  const engine::FileRecord* Record(int index) const;
  // The entries of the group whose first file is `anchor`, as the search recorded them (from
  // the copy of a running search's group, else from the result); just the anchor when the
  // result has no record of it.
  std::vector<int> GroupEntriesOf(int anchor) const;
  // Shows only the groups the filter row lets through, now (typing waits for a pause); the
  // group selected stays selected when it is still shown.
  void ApplyGroupFilter();

  // A search runs on its worker.
  bool Searching() const { return search_ != nullptr; }
  // A duplicate action or a batch is under way (a batch runs a group per turn of the event loop).
  bool ActionRunning() const { return actionRunning_; }
  // Runs on the search's worker after each group found has been sent to the window; tests
  // hold the worker there. Read when a search starts.
  std::function<void(size_t group)> SearchGroupHook;

  // The number in the Current field (0 when empty or no number): the group listing's anchor
  // after a search; the next listing's start afterwards.
  int CurrentEntry = 0;
  // Writes the Current field and its number.
  void SetCurrentText(const std::string& text);
  // Byte paths of the selected equal-files rows, in list order.
  std::vector<std::string> SelectedEqualPaths();

  // ---- Dialogs and desktop calls. Each starts as the real one (ui/Dialogs.h); tests put in
  // their own so that nothing modal opens. ----
  // A message box owned by the window: caption, text, buttons; returns the button pressed.
  std::function<actions::Answer(const QString& caption, const QString& text, actions::Buttons)>
      AskUser;
  // The folder dialog: title and initial folder (bytes; empty: the home folder). Returns the
  // chosen folder's bytes, or nothing when the dialog was cancelled.
  std::function<std::optional<std::string>(const QString& title, const std::string& initial)>
      ChooseFolder;
  // A line of text asked for: title and label; nothing when the box was cancelled.
  std::function<std::optional<QString>(const QString& title, const QString& label)> AskText;
  // Shows `folder` in the desktop's file manager, with `file` selected where it can.
  std::function<void(const std::string& folder, const std::string& file)> ShowFolder;
  // A read-only list with a caption and a line of explanation above it (the paths a search
  // could not read, with the reasons).
  std::function<void(const QString& caption, const QString& text, const QStringList& lines)>
      ShowList;
  // The file dialog of "Save results..." (`save`) and "Open results...": the chosen file's
  // bytes, or nothing when cancelled.
  std::function<std::optional<std::string>(const QString& title, bool save)> ChooseResultFile;

  // ---- Results saved and opened (MainWindowResults.cpp) ----
  // Writes the groups of the group list, in its order, to `path` as the console's JSON report;
  // false (after a message) when nothing could be saved.
  bool SaveResults(const std::string& path);
  // Reads a saved result and shows it as a search that just ended; false (after a message)
  // when the file cannot be read as one. Its groups are proposals: listing a group reads its
  // files again, and every action checks them against what was saved.
  bool OpenResults(const std::string& path);
  // A saved result to open on the first idle moment (`tspot --open FILE`), instead of roots.
  void StartWithResultFile(std::string path);
  // The options of the search whose result the window holds (or of the result opened).
  const engine::SearchOptions& ResultOptions() const { return resultOptions_; }

  // Files and folders dropped on the window (byte paths, in the order dropped): asks whether
  // to append them to the directory text and writes the directory text and the mask.
  void DropFiles(const std::vector<std::string>& names);

  // ---- Controls, named as in the design ----
  QToolButton* BrowseButton = nullptr;
  QComboBox* DirectoryBox = nullptr;
  QComboBox* KeepFoldersBox = nullptr;  // folders whose files are always kept, with a history
  QComboBox* MaskBox = nullptr;
  QCheckBox* SubfoldersCheck = nullptr;
  QLineEdit* CompareFirstEdit = nullptr;
  QCheckBox* SameNameCheck = nullptr;
  QCheckBox* SkipLinkCheck = nullptr;
  QCheckBox* IgnoreLinksCheck = nullptr;
  QCheckBox* IncludeEmptyCheck = nullptr;
  // The options of the "Options" drop-down (MainWindowOptions.cpp).
  QToolButton* OptionsButton = nullptr;
  QCheckBox* IncludeHiddenCheck = nullptr;
  QCheckBox* AcrossRootsCheck = nullptr;
  QLineEdit* MinSizeEdit = nullptr;
  QLineEdit* MaxSizeEdit = nullptr;
  QLineEdit* ExcludeEdit = nullptr;
  QToolButton* SearchButton = nullptr;
  QToolButton* CancelButton = nullptr;
  QToolButton* HelpButton = nullptr;
  QToolButton* AboutButton = nullptr;
  QLineEdit* TotalField = nullptr;
  QLineEdit* CurrentField = nullptr;
  QCheckBox* UseTrashCheck = nullptr;
  QCheckBox* AutoAdvanceCheck = nullptr;
  QTreeView* EqualFilesView = nullptr;  // the equal-files list
  QToolButton* FolderButton = nullptr;
  QToolButton* DeleteButton = nullptr;
  QToolButton* ShortcutButton = nullptr;  // shortcut
  QToolButton* SymlinkButton = nullptr;   // symbolic link
  QToolButton* HardLinkButton = nullptr;  // hard link
  QToolButton* CloneButton = nullptr;
  QComboBox* KeepRule = nullptr;          // which file of a group is kept (engine::KeepRule order)
  QTreeView* GroupListView = nullptr;     // the group list
  QToolButton* NextButton = nullptr;      // next
  QToolButton* PreviousButton = nullptr;  // previous
  QToolButton* RefreshButton = nullptr;   // refresh
  QToolButton* RemoveButton = nullptr;    // remove
  QLineEdit* SummaryLine = nullptr;       // the summary line
  QLineEdit* ReclaimableField = nullptr;  // what deleting the copies would free, beside it
  // "N paths could not be read", a link beside the summary while the result lacks paths it
  // could not read; a click lists them with the reasons (ShowUnreadable).
  QToolButton* UnreadableButton = nullptr;
  QToolButton* ClearButton = nullptr;     // clear
  QLineEdit* GroupFilterEdit = nullptr;   // text or wildcard the paths of a group shown hold
  QLineEdit* GroupMinSizeEdit = nullptr;  // "Hide groups under": the smallest file size shown
  QLabel* GroupFilterCount = nullptr;     // "N of M groups shown" while the filter hides some
  QCheckBox* PreviewCheck = nullptr;
  QCheckBox* PreviewAllCheck = nullptr;
  QFrame* PreviewArea = nullptr;         // the preview area; the preview draws into it
  QSplitter* PreviewSplitter = nullptr;  // preview above the information panel
  QSplitter* ColumnSplitter = nullptr;   // the left column beside preview and information
  QWidget* FileInfoPane = nullptr;       // "File information" with Info
  QTextEdit* FileInfoText = nullptr;
  AboutBox* AboutDialog = nullptr;  // created hidden with the window
  QLabel* ProgressLabel = nullptr;  // in the status bar while a search runs: its phase
  QLabel* MarkedLabel = nullptr;    // "Marked: N files, X MiB", hidden while nothing is marked
  QToolButton* UndoButton = nullptr;
  QProgressBar* ProgressBar = nullptr;

  // ---- Actions ----
  QAction* BrowseAction = nullptr;
  QAction* SearchAction = nullptr;
  QAction* CancelSearchAction = nullptr;
  QAction* OpenFolderAction = nullptr;
  QAction* DeleteAction = nullptr;
  QAction* HardLinkAction = nullptr;
  QAction* SymlinkAction = nullptr;
  QAction* ShortcutAction = nullptr;
  QAction* ContextMenuAction = nullptr;
  QAction* FindAllAction = nullptr;
  QAction* NextGroupAction = nullptr;
  QAction* PreviousGroupAction = nullptr;
  QAction* RemoveGroupAction = nullptr;
  QAction* ClearGroupsAction = nullptr;
  QAction* RefreshGroupAction = nullptr;
  QAction* AboutAction = nullptr;
  QAction* HelpAction = nullptr;
  QAction* DeleteAllAction = nullptr;
  QAction* ShortcutAllAction = nullptr;
  QAction* SymlinkAllAction = nullptr;
  QAction* HardLinkAllAction = nullptr;
  QAction* CopyOriginalAction = nullptr;
  QAction* CopyOriginalAllAction = nullptr;
  QAction* CloneAction = nullptr;  // share the data of the selected files with the kept file
  QAction* CloneAllAction = nullptr;
  // "Undo ...": the last run of the action journal (MainWindowUndo.cpp).
  QAction* UndoAction = nullptr;
  // The Mark menu: the rules that mark files across every group, and the runs on them.
  QAction* MarkAllButKeptAction = nullptr;
  QAction* MarkUnderFolderAction = nullptr;
  QAction* MarkMatchingAction = nullptr;
  QAction* InvertMarksAction = nullptr;
  QAction* ClearMarksAction = nullptr;
  QAction* ToggleMarksAction = nullptr;  // Space in the equal-files list
  QAction* TrashMarkedAction = nullptr;
  QAction* DeleteMarkedAction = nullptr;
  QAction* HardLinkMarkedAction = nullptr;
  QAction* SymlinkMarkedAction = nullptr;
  QAction* ShortcutMarkedAction = nullptr;
  QAction* CloneMarkedAction = nullptr;
  QAction* MoveMarkedAction = nullptr;
  // Checked: searches take the digests of unchanged files from the contents cache (a setting,
  // in the group list's menu).
  QAction* UseCacheAction = nullptr;

  // ---- The menu bar ----
  QMenu* FileMenu = nullptr;
  QMenu* EditMenu = nullptr;
  QMenu* MarkMenu = nullptr;
  QMenu* HelpMenu = nullptr;
  QAction* QuitAction = nullptr;
  QAction* SaveResultsAction = nullptr;
  QAction* OpenResultsAction = nullptr;
  // "Compare with a reference folder..." (MainWindowCompare.cpp).
  QAction* CompareAction = nullptr;
  // Shows the compare window (made at its first use) and returns it.
  CompareWindow* OpenCompareWindow();

  // ---- Popup menus ----
  QMenu* EqualFilesMenu = nullptr;
  QMenu* GroupListMenu = nullptr;
  QMenu* InfoTextMenu = nullptr;
  QAction* SelectAllInfoAction = nullptr;
  QAction* CopyInfoAction = nullptr;

  // ---- Sort state of the two lists (lives for the run, not saved) ----
  // Group list column sorted by (GroupListModel::Column): by default what a group would
  // free, biggest first.
  int GroupSortColumn = 3;
  int GroupSortOrder = -1;  // group list direction: 1 ascending, -1 descending
  int EqualSortColumn = 1;  // equal-files column (EqualFilesModel::Column): the folder (path)
  int EqualSortOrder = 1;   // equal-files list direction

  // ---- Handlers ----
  void StartSearch();
  void CancelSearch();
  // The catalogue reset: run when the user edits or picks the directory text.
  void DirectoryChange();
  void GoToNextGroup();
  void GoToPreviousGroup();
  void RefreshGroup();
  void RemoveSelectedGroup();
  void ClearGroupList();
  // Hands the current file of the equal-files list to the preview, or clears the preview and
  // the information panel when no existing file is current or no preview is on.
  void DrawItem();
  // Gives the preview an empty name (it lets go of its file) and clears the panel.
  void ReleasePreview();
  // Column header clicks: the sorted column again turns the direction, another column starts
  // in its own (numbers biggest first, texts and the group number ascending); -1 re-sorts in
  // the current direction without changing it.
  void GroupHeaderClicked(int column);
  void EqualHeaderClicked(int column);
  // The enabling passes of the equal-files actions and of the group actions.
  void UpdateEqualActions();
  void UpdateGroupActions();
  void LinkCheckToggled();
  void PreviewToggled();
  void EqualSelectionChanged();
  // Lists the paths the last search could not read, with the reasons (ShowList).
  void ShowUnreadable();
  // The files marked across the groups of the result.
  actions::Marks& Marked() { return marks_; }
  // Turns over the marks of the selected rows of the equal-files list.
  void ToggleSelectedMarks();
  // Shows the marks as they are now: the check boxes, the status-bar label, the Mark menu.
  void MarksChanged();
  // Catalogue entries whose files actions have taken away since the search (deleted, moved).
  const std::unordered_set<int>& GoneEntries() const { return gone_; }
  // Stores the value of the Current field in CurrentEntry (0 when empty).
  void CurrentFieldEdited();
  // Shows the list rows added since the last flush.
  void FlushDisplay();
  // The keep folders and the keep rule as the controls hold them, into SearchResult::Keep; the
  // reclaimable figure follows them. Each keep folder is looked up (KeepPolicy::Resolve); while
  // one does not exist or is no folder, the field shows it in red with the reason as its tip.
  void KeepChange();
  // Why the keep folders cannot be used now (a folder that does not exist or is no folder),
  // or empty. While it is not empty, no search or action starts.
  const QString& KeepProblem() const { return keepProblem_; }
  // Moves the keep folders' text to the top of their history (when a search or action starts).
  void RememberKeepFolders();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Drops of files on a child that takes drops of its own (a text box) come to the window.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // ---- Duplicate actions, browse, help and about (MainWindowActions.cpp) ----
  virtual void BrowseForDirectory();
  virtual void OpenContainingFolder();
  virtual void DeleteSelected();
  virtual void HardLinkSelected();
  virtual void SymlinkSelected();
  virtual void ShortcutSelected();
  virtual void CopyOriginalSelected();
  virtual void CloneSelected();
  virtual void OpenFileContextMenu();
  // The batch actions: `which` is DeleteAll, ShortcutAll, SoftAll, HardAll, OriginalAll or
  // CloneAll.
  virtual void RunBatchAction(QAction* which);
  // Runs the batch's next group, then gives the event loop a turn before the one after it;
  // ends the batch when none is left or Cancel was given.
  void StepBatch();
  void EndBatch();
  // The runs on the marked files: asks (and for a move, the folder), then steps the run one
  // group per turn of the event loop.
  virtual void RunMarkedAction(actions::MarkedMode mode);
  void StepMarked();
  void EndMarked();
  // Undoes the journal's last run after a question naming it (No the default button).
  virtual void UndoLastRun();
  virtual void OpenHelp();
  virtual void OpenAboutBox();

  // ---- Preview and information panel (MainWindowPreview.cpp) ----
  // Note: the constructor and the destructor call these too; while they run, the versions
  // of this class are the ones called.
  virtual bool HasPreview() const;
  virtual void CreatePreview();
  virtual void DestroyPreview();
  // Shows `name` (bytes; empty releases the file shown); `all` is the state of PreviewAllCheck.
  virtual void PreviewSetName(const std::string& name, bool all);
  // The preview area changed size.
  virtual void PreviewSetRect(const QRect& rect);
  // Appends the details of equal-files row `row` to Info (already cleared).
  virtual void FillInfo(int row);

 private:
  friend class WindowActionHost;
  friend class WindowHost;

  void BuildLayout();
  // The parts of the window, each made in its place by BuildLayout; `noTip` swallows the
  // buttons' tool tips (hints go to the status bar only).
  QWidget* BuildSearchStrip(QWidget* parent, QObject* noTip);
  QWidget* BuildCounters(QWidget* parent);
  QLayout* BuildLists(QWidget* parent, QObject* noTip);
  QLayout* BuildGroupFilterRow(QWidget* parent);
  QWidget* BuildPreviewColumn(QWidget* parent);
  void BuildStatusBar();
  void CreateActions();
  void BuildMenus();
  // Binds the Del keys to the list that has the focus (once both lists exist).
  void ScopeListKeys();
  // Keyboard use (MainWindowKeys.cpp): read-only fields out of the Tab chain, the buttons'
  // tips naming their keys, context menus opened by the keyboard placed at the current row.
  void SetUpKeys();
  // Each action's tip: its caption and its first key ("Delete (Del)"), or why it is disabled.
  void UpdateActionTips();
  void ConnectSignals();
  void LoadSettings();
  // Applies the geometry LoadSettings read, once the layout is complete.
  void PlaceOnScreen();
  void SaveSettings();
  void OnIdle();
  void GroupSelectionChanged(const QItemSelection& selected);
  // Moves the group list's highlight to the group the equal-files list holds.
  void HighlightListedGroup();
  // "N of M groups shown" beside the filter, shown only while the filter hides groups.
  void ShowFilterCount();
  // The name column of the equal-files list as wide as its names, up to half the list.
  void FitNameColumn();
  void UpdateInfoMenu();
  // Program writes of the two boxes: they never run the reset.
  void SetDirectoryTextQuietly(const QString& text);
  void SetMaskTextQuietly(const QString& text);
  int SelectedEqualCount();
  // Lists the group whose row has caption `caption` into the equal-files list: through the
  // engine from the result, or while a search runs from the copy of the group found. Sorts the
  // rows, pre-selects the likely copies and hands the current file to the preview.
  void ListGroup(int caption);
  // The search's messages (SearchRun's signals).
  void SearchProgressed(const engine::SearchProgress& progress, const QString& folder);
  // Takes the groups' entries and records over (they are the window's from now on).
  void GroupsFound(std::vector<FoundGroup>& groups, const FoundSoFar& soFar);
  // The search has ended: its result becomes the window's; with `listFirst`, the first group
  // row is selected and listed unless a row was selected meanwhile.
  void SearchFinished(bool listFirst);
  // Cancels a running search, waits for its worker and ends it as a cancelled search.
  void StopSearch();
  // Search running: Search and Directory actions and the Directory and Mask inputs disabled,
  // Cancel enabled; and the reverse when it ends.
  void SetSearchRunning(bool running);
  // The summary line (with its tip), the reclaimable figure and the unreadable paths' link
  // beside it.
  void ShowSummary(const QString& text);
  // The summary of the finished search in result_: ResultSummary, after "Cancelled: N groups
  // so far, " when it was cancelled.
  QString FinishedSummary() const;
  void SetBusyCursor(bool busy);
  // Runs a duplicate action on the window's rows, then the two enabling passes. Refused while
  // another action or a search is under way: the rows would be half made.
  // Claims the window for one action (none under way, no search, keep folders usable); false
  // when it cannot start. EndAction gives it back and shows the lists as the action left them.
  bool BeginAction();
  void EndAction();
  void RunAction(const std::function<void(actions::ActionHost&)>& action);
  // The directory input's helpers (MainWindowDirectory.cpp).
  void SetUpDirectoryInput();
  // The journal the actions write to, the Undo item in the equal-files popup, and its caption
  // that names the run it would undo (MainWindowUndo.cpp).
  void SetUpUndo();
  // Binds the keep controls to SearchResult::Keep (MainWindowKeep.cpp).
  void SetUpKeep();
  // The "Options" drop-down with its controls (MainWindowOptions.cpp); the button's caption
  // counts the options that differ from their defaults.
  QToolButton* BuildOptionsButton(QWidget* parent, QObject* noTip);
  void ShowOptionsCount();
  // The File menu's Save and Open results (MainWindowResults.cpp).
  void SetUpResultFiles();
  // The File menu's item that opens the compare window (MainWindowCompare.cpp).
  void SetUpCompare();
  // The reclaimable figure beside the summary line: of the result, or while a search runs of
  // the groups found so far.
  void ShowReclaimable();
  // Looks the keep folders up again (they may have been made or removed since they were
  // typed); when one cannot be used, says so in a message and returns false: the search or
  // action that asked must not start.
  bool KeepFoldersUsable();
  // The search's phase in the status bar: the text and the bar (MainWindowSearch.cpp).
  void ShowProgress(const engine::SearchProgress& progress);
  void UpdateUndoAction();
  // The Mark menu, the check boxes' marks and the status-bar label (MainWindowMarks.cpp).
  void SetUpMarks();
  // A new result (or none): no marks, nothing gone, its groups as found kept aside.
  void TakeNewResult();
  // After an action or an undo changed files: entries whose files are gone (or back, after
  // an undo) are taken out of (or put back into) the result's groups, groups left with one
  // file leave the group list (and come back when files return), the summary and the
  // reclaimable figure are counted again and the marks of gone files dropped (a group row that
  // leaves takes its selection along; the equal-files list keeps what is left of it). With
  // `relist`, the group on display is listed again (its files came back).
  void FollowFiles(bool relist);
  // Notes that the file of a catalogue entry is no longer where the search saw it.
  void NoteGone(int entry) { gone_.insert(entry); }
  void AppendToDirectoryText(QString& text, const std::string& name);

  engine::SearchResult result_;
  std::unique_ptr<WindowHost> host_;
  // The search under way, or null. While it runs, the groups it found so far: their records
  // by catalogue index and each group's entries by its anchor, with the counters last sent.
  std::unique_ptr<SearchRun> search_;
  // The batch under way, or null; set from its question's Yes to its end.
  std::unique_ptr<actions::BatchRun> batch_;
  // The run on the marked files under way, or null.
  std::unique_ptr<actions::MarkedRun> markedRun_;
  actions::Marks marks_;
  // The result's groups as its search found them, the entries whose files are gone since, and
  // the found groups whose rows left the group list for having one file left.
  actions::FoundGroups asFound_;
  std::unordered_set<int> gone_;
  std::unordered_set<int> droppedGroups_;
  FoundRecords found_;
  int foundGroups_ = 0;
  int64_t foundReclaimable_ = 0;
  std::unique_ptr<WindowActionHost> actionHost_;
  std::unique_ptr<preview::PreviewPane> preview_;
  std::unique_ptr<preview::InfoPanel> infoPanel_;
  GroupListModel* groups_ = nullptr;
  EqualFilesModel* equal_ = nullptr;
  std::string settingsFile_;

  std::vector<std::string> roots_;  // from the command line
  std::string resultFile_;          // from the command line: a saved result to open
  engine::SearchOptions resultOptions_;
  bool idleDone_ = false;           // the command-line start happens once
  bool programWrite_ = false;       // a program write of the directory box is under way
  bool navigating_ = false;         // Next or Previous is between selecting and finishing
  bool quietGroupRemoval_ = false;  // "&Remove"/"&Clear": no enabling pass, no listing
  bool closing_ = false;            // the close query ran: every loop is to stop
  bool actionRunning_ = false;      // a duplicate action or batch is under way
  bool shown_ = false;
  bool proposalTaken_ = false;  // Enter just took a completer proposal: no search for it
  int infoHeight_ = 138;        // height of FileInfoPane until the window is first laid out
  int leftWidth_ = 502;         // width of the left column until then
  // The settings named the left column's width; else the lists take a share of the width.
  bool leftWidthSaved_ = false;
  QTimer* filterPause_ = nullptr;  // the pause after typing in the filter row
  SavedGeometry savedGeometry_;    // as read from the settings, before it is placed

  std::string currentText_;  // the Current field's text as last written
  bool busy_ = false;        // the wait cursor is on (sorting)
  QString keepProblem_;      // see KeepProblem
  // Why Clone cannot share data on the volume of the files in view (empty: it can, or no file
  // is in view); the tips of Clone and "Clone all" say it.
  QString cloneProblem_;
  // Why a hard link or a symbolic link cannot be made on the volume of the files in view
  // (empty: it can, or it is not known); the tips of the disabled actions say it.
  QString hardLinkProblem_;
  QString symlinkProblem_;
};

}  // namespace tspot::ui
