// The marks across every group of the result: the check boxes of the equal-files list, Space,
// the Mark menu with its rules and its runs on the marked files, the status-bar label; and the
// result following the files after every action and undo.
#include <QAction>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

#include "actions/ActionRows.h"
#include "engine/GroupFinder.h"
#include "engine/SearchProgress.h"
#include "platform/FileSystem.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/MainWindow.h"
#include "ui/PathText.h"
#include "ui/WindowActionHost.h"
#include "ui/WindowHost.h"

namespace tspot::ui {

namespace {
// The paths a marked run refused: the report shows each escaped as a whole name.
std::vector<std::string> RefusedNames(const actions::MarkedResult& r) {
  std::vector<std::string> names;
  for (const auto& [path, reason] : r.refused) names.push_back(path);
  return names;
}

// Runs `fn` with a flag set, putting it back after.
struct FlagSet {
  bool& flag;
  // The value found on entry, so that a FlagSet made while the flag is already true puts back true
  // and leaves the clearing to the outer one.
  bool was;
  explicit FlagSet(bool& f) : flag(f), was(f) { flag = true; }
  ~FlagSet() { flag = was; }
};

}  // namespace

// Needs equal_, EqualFilesView and MarkMenu to exist. MarksChanged tests only MarkedLabel and then
// uses every mark action, so nothing between the making of the label and the last action may call
// it.
void MainWindow::SetUpMarks() {
  equal_->SetMarks(&marks_);
  connect(equal_, &EqualFilesModel::MarksChanged, this, [this] { MarksChanged(); });
  // No value means the question was cancelled, which differs from an empty text that was accepted.
  AskText = [this](const QString& title, const QString& label) -> std::optional<QString> {
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, title, label, QLineEdit::Normal, QString(), &ok);
    if (!ok) return std::nullopt;
    return text;
  };

  MarkedLabel = new QLabel(statusBar());
  statusBar()->addPermanentWidget(MarkedLabel);
  MarkedLabel->hide();

  // The window is the parent of each action and the context of its connection, so both end with
  // the window.
  auto make = [this](const QString& caption, const QString& hint, const std::function<void()>& fn) {
    auto* a = new QAction(caption, this);
    a->setStatusTip(hint);
    addAction(a);
    connect(a, &QAction::triggered, this, fn);
    return a;
  };
  MarkAllButKeptAction =
      make(tr("Mark all but the &kept file of each group"),
           tr("Mark every file of every group except the file kept and its other names"), [this] {
             // marks_ is changed here directly and not through the model, so MarksChanged has to
             // be called by hand to repaint the check boxes and refresh the actions and the label.
             marks_.MarkAllButKept(result_);
             MarksChanged();
           });
  MarkUnderFolderAction = make(tr("Mark all under a &folder..."),
                               tr("Mark every file of the groups under a folder"), [this] {
                                 const auto folder =
                                     ChooseFolder(tr("Mark all under a folder"), {});
                                 if (!folder) return;
                                 marks_.MarkUnder(result_, platform::AbsoluteLexical(*folder));
                                 MarksChanged();
                               });
  MarkMatchingAction = make(
      tr("Mark &matching..."),
      tr("Mark the files of the groups whose path holds a text or whose name matches a wildcard"),
      [this] {
        const auto text = AskText(tr("Mark matching"),
                                  tr("Text in the path, or wildcard (* and ?) for the name:"));
        // An empty text is treated like a cancelled question and leaves the marks alone.
        if (!text || text->isEmpty()) return;
        marks_.MarkMatching(result_, BytesFromText(*text));
        MarksChanged();
      });
  InvertMarksAction =
      make(tr("&Invert marks"), tr("Turn over the marks within each group"), [this] {
        // Invert returns the groups it left alone. The marks are repainted before the message
        // opens, so the list behind it already shows the outcome.
        const std::vector<int> left = marks_.Invert(result_);
        MarksChanged();
        if (!left.empty())
          AskUser(tr("Invert marks"),
                  tr("%n group(s) stayed as they were: inverting would have marked every file "
                     "of them.",
                     nullptr, static_cast<int>(left.size())),
                  actions::Buttons::Ok);
      });
  ClearMarksAction = make(tr("C&lear marks"), tr("Unmark every file"), [this] {
    marks_.Clear();
    MarksChanged();
  });
  // Not built with make: it is added to the list view alone with a widget shortcut, so Space
  // toggles marks only while that view has the focus and stays free for text fields and buttons.
  ToggleMarksAction = new QAction(tr("Mark"), this);
  ToggleMarksAction->setShortcut(QKeySequence(Qt::Key_Space));
  ToggleMarksAction->setShortcutContext(Qt::WidgetShortcut);
  EqualFilesView->addAction(ToggleMarksAction);
  connect(ToggleMarksAction, &QAction::triggered, this, [this] { ToggleSelectedMarks(); });

  using M = actions::MarkedMode;
  const std::pair<QString, M> runs[] = {
      {tr("Trash marked..."), M::Trash},           {tr("Delete marked..."), M::Delete},
      {tr("Hard link marked..."), M::HardLink},    {tr("Symbolic link marked..."), M::SymLink},
      {tr("Shortcut marked..."), M::Shortcut},     {tr("Clone marked..."), M::Clone},
      {tr("Move marked to a folder..."), M::Move},
  };
  // Paired with runs by position: runs[2] carries HardLink and fills HardLinkMarkedAction.
  // Reordering one array alone would give an action the caption and mode of another.
  QAction** targets[] = {&TrashMarkedAction,   &DeleteMarkedAction,   &HardLinkMarkedAction,
                         &SymlinkMarkedAction, &ShortcutMarkedAction, &CloneMarkedAction,
                         &MoveMarkedAction};
  int i = 0;
  for (const auto& [caption, mode] : runs) {
    const M m = mode;
    *targets[i++] = make(caption, tr("Act on the marked files of every group"),
                         [this, m] { RunMarkedAction(m); });
  }
  MarkMenu->addActions({MarkAllButKeptAction, MarkUnderFolderAction, MarkMatchingAction,
                        InvertMarksAction, ClearMarksAction});
  MarkMenu->addSeparator();
  MarkMenu->addActions({TrashMarkedAction, DeleteMarkedAction, HardLinkMarkedAction,
                        SymlinkMarkedAction, ShortcutMarkedAction, CloneMarkedAction,
                        MoveMarkedAction});
  // A search or an action can start or end without any mark changing, so the enabled states are
  // worked out afresh each time the menu opens.
  connect(MarkMenu, &QMenu::aboutToShow, this, [this] { MarksChanged(); });
  MarksChanged();
}

void MainWindow::ToggleSelectedMarks() {
  // Waiting changes go into the list first, so that the selected row numbers and IndexOf refer to
  // the same rows.
  equal_->Flush();
  const QModelIndexList rows = EqualFilesView->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  // Marks are held by entry index, not by row. Each row is turned over by itself, so a mixed
  // selection stays mixed.
  for (const QModelIndex& r : rows) marks_.Toggle(equal_->IndexOf(r.row()));
  MarksChanged();
}

void MainWindow::MarksChanged() {
  // The start-up's reset runs before the Mark menu exists.
  if (!MarkedLabel) return;
  // Comes before the early return for no marks, since boxes that were just cleared must be redrawn
  // too.
  equal_->MarksRepaint();
  const bool groups = !result_.GroupStart.empty() && !search_;
  for (QAction* a :
       {MarkAllButKeptAction, MarkUnderFolderAction, MarkMatchingAction, InvertMarksAction})
    a->setEnabled(groups && !actionRunning_);
  // Depends on the marks alone; a search or a running action does not hold it back.
  ClearMarksAction->setEnabled(!marks_.Empty());
  for (QAction* a :
       {TrashMarkedAction, DeleteMarkedAction, HardLinkMarkedAction, SymlinkMarkedAction,
        ShortcutMarkedAction, CloneMarkedAction, MoveMarkedAction})
    a->setEnabled(!marks_.Empty() && !actionRunning_ && !search_);
  if (marks_.Empty()) {
    MarkedLabel->hide();
    MarkedLabel->clear();
    return;
  }
  const actions::Marks::Counts c = marks_.Count(result_);
  MarkedLabel->setText(tr("Marked: %1 files, %2")
                           .arg(DisplayText(engine::FormatCount(c.files)))
                           .arg(DisplayText(engine::ShortSize(c.bytes))));
  MarkedLabel->show();
}

// Once BeginAction has succeeded, every way out must reach EndAction: a cancelled folder choice
// and a refused question call it here, a started run gets it from EndMarked. The test for no marks
// stands first so that it returns with nothing to undo.
void MainWindow::RunMarkedAction(actions::MarkedMode mode) {
  if (marks_.Empty() || !BeginAction()) return;
  std::string folder;
  if (mode == actions::MarkedMode::Move) {
    const auto chosen = ChooseFolder(tr("Move marked to a folder"), {});
    if (!chosen) {
      EndAction();
      return;
    }
    folder = platform::AbsoluteLexical(*chosen);
  }
  const actions::Marks::Counts counts = marks_.Count(result_);
  if (AskUser(tr("Warning in Twinspot"),
              MessageText(actions::MarkedQuestion(mode, counts, folder), {folder}),
              actions::Buttons::YesNoSafe) != actions::Answer::Yes) {
    EndAction();
    return;
  }
  std::vector<std::string> roots;
  for (const std::string& r : host_->Roots()) roots.push_back(platform::AbsoluteLexical(r));
  // Held by the window because the run outlives this function: StepMarked drives it from the event
  // loop.
  markedRun_ = std::make_unique<actions::MarkedRun>(*actionHost_, mode, marks_.Entries(), folder,
                                                    std::move(roots));
  QTimer::singleShot(0, this, [this] { StepMarked(); });
}

// Does one step per turn of the event loop, so that repaints and the cancel action get their
// chance between steps. When the window is closing no further step is begun, and the run goes
// straight to EndMarked.
void MainWindow::StepMarked() {
  if (!markedRun_) return;
  if (!closing_ && markedRun_->Step()) {
    FlushDisplay();
    QTimer::singleShot(0, this, [this] { StepMarked(); });
    return;
  }
  EndMarked();
}

// The result is taken before the run is destroyed, and EndAction comes before the report, because
// the message box may run its own event loop and must not find the action still under way. A
// second call finds no run and does nothing.
void MainWindow::EndMarked() {
  if (!markedRun_) return;
  const actions::MarkedResult r = markedRun_->Finish();
  markedRun_.reset();
  EndAction();
  if (!closing_)
    AskUser(tr("Twinspot"), MessageText(actions::MarkedReport(r), RefusedNames(r)),
            actions::Buttons::Ok);
}

// Marks, gone files and dropped groups are indices into the old result and would point at other
// files in the new one. The snapshot is taken from result_, so result_ must already be the new
// one.
void MainWindow::TakeNewResult() {
  marks_.Clear();
  gone_.clear();
  droppedGroups_.clear();
  asFound_ = actions::FoundGroups::Of(result_);
  MarksChanged();
}

// asFound_ keeps the groups as the search left them and gone_ the files missing since; result_ is
// rebuilt from the two each time, which is how an undo can bring a group back.
void MainWindow::FollowFiles(bool relist) {
  if (search_ || asFound_.Empty()) return;
  // Files put back since they went (an undo) are files of their groups again.
  for (auto it = gone_.begin(); it != gone_.end();) {
    const engine::FileRecord* f = Record(*it);
    if (f && platform::LStat(f->Path()))
      it = gone_.erase(it);
    else
      ++it;
  }
  actions::Regroup(result_, asFound_, gone_);
  marks_.Drop(gone_);

  // Each group row follows its group: named by its first file left, gone with one file left,
  // back when files returned.
  groups_->Flush();
  // Read before any row goes, because removing rows moves the selection.
  const int listed = SelectedGroupRow();
  bool listedGone = false;
  std::unordered_set<int> shown;
  {
    FlagSet quiet(quietGroupRemoval_);
    // From the bottom up: a removal shifts only rows already visited, so row still matches the
    // numbering in which listed was read.
    for (int row = groups_->Count() - 1; row >= 0; --row) {
      // A caption is an entry index plus one: caption 8 gives anchor 7 and looks up groupOf[7]. A
      // caption of 0 gives -1, and the row is skipped.
      const int anchor = groups_->Caption(row) - 1;
      const int g = anchor >= 0 && static_cast<size_t>(anchor) < asFound_.groupOf.size()
                        ? asFound_.groupOf[static_cast<size_t>(anchor)]
                        : -1;
      if (g < 0) continue;
      const std::vector<int> left = asFound_.Remaining(static_cast<size_t>(g), gone_);
      // With entries 4, 9 and 12 in a group and 4 gone, 9 and 12 are left and the row's caption
      // changes from 5 to 10. With 9 gone as well, one file is left and the row is removed.
      if (left.size() < 2) {
        droppedGroups_.insert(g);
        listedGone = listedGone || row == listed;
        groups_->RemoveRow(row);
        continue;
      }
      shown.insert(g);
      groups_->SetValue(row, left.front() + 1);
      groups_->Update(left.front() + 1, left);
    }
    for (size_t g = 0; g < asFound_.Count(); ++g) {
      const int gi = static_cast<int>(g);
      // Only groups whose rows were dropped above, now or in an earlier call, can return. A row
      // that went in another way is not in droppedGroups_ and stays away.
      if (!droppedGroups_.count(gi) || shown.count(gi)) continue;
      const std::vector<int> left = asFound_.Remaining(g, gone_);
      if (left.size() < 2) continue;
      droppedGroups_.erase(gi);
      groups_->Append(left.front() + 1);
    }
    groups_->Flush();
    // The view moves the selection to the following row; a removed row leaves none. The
    // equal-files list goes on showing what is left of its group until another is listed.
    if (listedGone) GroupListView->selectionModel()->clearSelection();
  }
  // The selected row is asked for again, since removals above it change its number: row 5 becomes
  // 4 when row 2 goes.
  if (!listedGone && relist && SelectedGroupRow() >= 0) {
    ListGroup(groups_->Caption(SelectedGroupRow()));
  }
  ShowSummary(DisplayText(engine::ResultSummary(result_)));
  MarksChanged();
}

}  // namespace tspot::ui
