/*
 * Compares the main window's folders with a reference folder and acts on the files that have no
 * copy there. StartCompare checks the input and starts a SearchRun, whose finished signal leads to
 * Finished, which takes the result and fills the list. Each row carries an index into
 * result_.FileRecords; the actions hand these indexes to host_ and then drop the handled rows
 * through RemoveRows. A non-null search_ or a true acting_ means busy, and the two exclude each
 * other.
 */
#include "ui/CompareWindow.h"

#include <sys/stat.h>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

#include "actions/CopyInto.h"
#include "actions/Journal.h"
#include "engine/MissingFiles.h"
#include "engine/SearchProgress.h"
#include "platform/FileSystem.h"
#include "ui/MainWindow.h"
#include "ui/PathText.h"
#include "ui/SearchRun.h"
#include "ui/WindowHost.h"

namespace tspot::ui {

namespace {

const QString kCaption = QStringLiteral("Compare with a reference folder");
constexpr int kEntryRole = Qt::UserRole;

QString RootsText(const std::vector<std::string>& roots) {
  QStringList parts;
  for (const std::string& r : roots) parts << DisplayText(r);
  return parts.join(QStringLiteral("; "));
}

}  // namespace

CompareWindow::CompareWindow(MainWindow& main) : QDialog(&main), main_(main) {
  setWindowTitle(kCaption);
  setWindowFlag(Qt::Window);
  setObjectName(QStringLiteral("CompareWindow"));

  FoldersField = new QLineEdit(this);
  FoldersField->setReadOnly(true);
  FoldersField->setToolTip(tr("The folders of the main window, searched with its options"));
  ReferenceEdit = new QLineEdit(this);
  ReferenceEdit->setPlaceholderText(tr("the folder that should hold a copy of every file"));
  BrowseButton = new QPushButton(tr("&Browse..."), this);
  CompareButton = new QPushButton(tr("C&ompare"), this);
  CompareButton->setDefault(true);
  CancelButton = new QPushButton(tr("Cancel"), this);
  CancelButton->setEnabled(false);

  MissingList = new QTreeWidget(this);
  MissingList->setColumnCount(2);
  MissingList->setHeaderLabels({tr("File without a copy under the reference folder"), tr("Size")});
  MissingList->setRootIsDecorated(false);
  MissingList->setUniformRowHeights(true);
  MissingList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  MissingList->header()->setStretchLastSection(false);
  MissingList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  MissingList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

  SummaryLine = new QLineEdit(this);
  SummaryLine->setReadOnly(true);
  ProgressLabel = new QLabel(this);
  CopyIntoButton =
      new QPushButton(tr("&Copy into the reference folder, keeping relative paths"), this);
  CopyIntoButton->setToolTip(
      tr("Copies keep mode, times and extended attributes; nothing is overwritten"));
  MoveButton = new QPushButton(tr("&Move to folder..."), this);
  DeleteButton = new QPushButton(tr("&Delete"), this);
  DeleteButton->setToolTip(
      tr("Only files whose copy in the reference folder, at the same relative path, holds the "
         "same contents now"));
  TrashCheck = new QCheckBox(tr("Use &trash"), this);
  TrashCheck->setChecked(true);

  auto* form = new QVBoxLayout(this);
  auto* folders = new QHBoxLayout;
  folders->addWidget(new QLabel(tr("Folders:"), this));
  folders->addWidget(FoldersField, 1);
  form->addLayout(folders);
  auto* ref = new QHBoxLayout;
  auto* refLabel = new QLabel(tr("&Reference folder:"), this);
  refLabel->setBuddy(ReferenceEdit);
  ref->addWidget(refLabel);
  ref->addWidget(ReferenceEdit, 1);
  ref->addWidget(BrowseButton);
  ref->addWidget(CompareButton);
  ref->addWidget(CancelButton);
  form->addLayout(ref);
  form->addWidget(MissingList, 1);
  form->addWidget(SummaryLine);
  form->addWidget(ProgressLabel);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CopyIntoButton);
  buttons->addWidget(MoveButton);
  buttons->addWidget(DeleteButton);
  buttons->addWidget(TrashCheck);
  buttons->addStretch(1);
  form->addLayout(buttons);
  resize(900, 560);

  connect(BrowseButton, &QPushButton::clicked, this, [this] {
    if (auto folder =
            main_.ChooseFolder(tr("Reference folder"), BytesFromText(ReferenceEdit->text())))
      ReferenceEdit->setText(TextFromBytes(*folder));
  });
  connect(CompareButton, &QPushButton::clicked, this, [this] { StartCompare(); });
  connect(ReferenceEdit, &QLineEdit::returnPressed, this, [this] { StartCompare(); });
  // One button stops either kind of work. RunAction clears StopRequested at its start, so a stop
  // does not carry over to the next action.
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    if (search_) search_->Cancel();
    if (acting_) host_.StopRequested = true;
  });
  connect(CopyIntoButton, &QPushButton::clicked, this, [this] { CopySelected(); });
  connect(MoveButton, &QPushButton::clicked, this, [this] { MoveSelected(); });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  connect(MissingList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });

  host_.SetJournal(std::make_shared<actions::Journal>(actions::Journal::DefaultPath(), "window"));
  host_.onMessage = [this](const std::string& caption, const std::string& text,
                           actions::Buttons asked) {
    return main_.AskUser(TextFromBytes(caption), MessageText(text), asked);
  };
  FoldersField->setText(RootsText(main_.Host().Roots()));
  UpdateButtons();
  ReferenceEdit->setFocus();  // what the window asks for first
}

// The run is dropped by hand because result_, lists_ and host_ are declared after search_ and
// would be destroyed before it. Cancelling first keeps the join from waiting for the whole search.
CompareWindow::~CompareWindow() {
  if (search_) search_->Cancel();
  search_.reset();  // joins the worker
}

// Asks the search to stop without waiting; search_ stays set until Finished or the destructor
// drops it.
void CompareWindow::closeEvent(QCloseEvent* event) {
  if (search_) search_->Cancel();
  QDialog::closeEvent(event);
}

// The old list and result are cleared only after the checks pass, so a refused start leaves them
// on show.
void CompareWindow::StartCompare() {
  if (search_ || acting_) return;
  const std::string reference = BytesFromText(ReferenceEdit->text().trimmed());
  engine::SearchOptions options = main_.Host().Options();
  FoldersField->setText(RootsText(options.Roots));
  if (reference.empty() || options.Roots.empty()) {
    main_.AskUser(kCaption,
                  reference.empty() ? tr("Type or choose the reference folder first.")
                                    : tr("Type the folders to search in the main window first."),
                  actions::Buttons::Ok);
    return;
  }
  if (auto st = platform::Stat(reference); !st || !S_ISDIR(st->st_mode)) {
    // Without it every file would be called missing.
    main_.AskUser(kCaption, DisplayText(reference) + tr("\nis not a folder that can be read."),
                  actions::Buttons::Ok);
    return;
  }
  options.Reference = reference;
  options.AcrossRoots = false;
  // Kept for the actions, which must work on the folders of the list shown and not on what the
  // edit holds later. After a comparison with /ref, typing /other and pressing Copy still copies
  // into /ref.
  options_ = options;
  MissingList->clear();
  // Assigned in place, since lists_ and host_ were built on this very object. The rows, whose
  // indexes refer to the old records, are already gone.
  result_ = engine::SearchResult{};
  lists_.ShowGroups();
  SummaryLine->clear();
  search_ = std::make_unique<SearchRun>(options);
  connect(search_.get(), &SearchRun::progressed, this,
          [this](const engine::SearchProgress& p, const QString&) {
            ProgressLabel->setText(DisplayText(engine::ProgressText(p)));
          });
  connect(search_.get(), &SearchRun::finished, this, [this] { Finished(); });
  UpdateButtons();
  // Started last: the signals are connected by now, so neither progress nor the end can be missed,
  // and UpdateButtons has seen search_ set.
  search_->Start();
}

// Events have to be processed while waiting, because search_ is emptied by Finished, which runs on
// this thread in answer to a signal.
void CompareWindow::WaitForCompare() {
  while (search_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// The result must be taken before the run is destroyed. UpdateButtons comes last because it looks
// at both search_ and the selection that Fill makes.
void CompareWindow::Finished() {
  result_ = search_->TakeResult();
  search_.reset();
  ProgressLabel->clear();
  Fill();
  ShowSummary();
  UpdateButtons();
}

// Sorts a copy of the indexes, leaving result_.Missing in its own order. If record 2 is /b/y and
// record 5 is /a/x, Missing {2, 5} gives a first row holding 5 and a second holding 2.
void CompareWindow::Fill() {
  std::vector<int> rows = result_.Missing;
  actions::SortByPath(result_.FileRecords, rows);
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  for (int e : rows) {
    const engine::FileRecord& f = result_.FileRecords[static_cast<size_t>(e)];
    auto* item = new QTreeWidgetItem(
        {DisplayText(f.Path()), DisplayText(engine::ShortSize(std::max<int64_t>(f.Size, 0)))});
    item->setData(0, kEntryRole, e);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    items << item;
  }
  MissingList->addTopLevelItems(items);
  // Making the first row current normally selects it too, so the action buttons come on with one
  // file chosen.
  if (!items.isEmpty()) MissingList->setCurrentItem(items.front());
}

void CompareWindow::ShowSummary() {
  QString text = DisplayText(
      engine::MissingSummaryText(result_, BytesFromText(FoldersField->text()), options_.Reference));
  if (result_.Cancelled) text = tr("Cancelled: ") + text;
  // Names the first unreadable path and counts the rest: three entries starting with /a give "/a
  // and 2 more could not be read", a single one gives the path alone.
  if (!result_.Unreadable.empty())
    text += tr(" (the list is incomplete: %1 could not be read)")
                .arg(DisplayText(result_.Unreadable.front().path) +
                     (result_.Unreadable.size() > 1
                          ? tr(" and %1 more").arg(result_.Unreadable.size() - 1)
                          : QString()));
  SummaryLine->setText(text);
  SummaryLine->setCursorPosition(0);
  SummaryLine->setToolTip(PlainTip(text));
}

// Reads search_, acting_ and the selection, so it has to be called after these change. The list's
// signal covers the selection; the other two need an explicit call.
void CompareWindow::UpdateButtons() {
  const bool busy = search_ != nullptr || acting_;
  const bool any = !MissingList->selectedItems().isEmpty();
  CompareButton->setEnabled(!busy);
  BrowseButton->setEnabled(!busy);
  ReferenceEdit->setEnabled(!busy);
  CancelButton->setEnabled(busy);
  for (QPushButton* b : {CopyIntoButton, MoveButton, DeleteButton}) b->setEnabled(!busy && any);
}

std::vector<int> CompareWindow::SelectedEntries() const {
  std::vector<int> entries;
  for (int r = 0; r < MissingList->topLevelItemCount(); ++r) {
    const QTreeWidgetItem* item = MissingList->topLevelItem(r);
    if (item->isSelected()) entries.push_back(item->data(0, kEntryRole).toInt());
  }
  return entries;
}

// Drops rows from the list and indexes from result_.Missing but leaves FileRecords alone, so the
// indexes in the other rows stay valid.
void CompareWindow::RemoveRows(const std::vector<int>& entries) {
  const std::unordered_set<int> gone(entries.begin(), entries.end());
  // Backwards, so that taking out a row does not shift those still to be checked: with rows
  // holding 3, 7, 9 and both 7 and 9 gone, row 2 goes, then row 1. A taken item belongs to the
  // caller, hence the delete.
  for (int r = MissingList->topLevelItemCount() - 1; r >= 0; --r)
    if (gone.count(MissingList->topLevelItem(r)->data(0, kEntryRole).toInt()))
      delete MissingList->takeTopLevelItem(r);
  std::erase_if(result_.Missing, [&](int e) { return gone.count(e) != 0; });
  engine::FinishMissing(result_);
  ShowSummary();
}

// Returns silently when either window is at work, so an action does not start during another
// action or a search. The action is called before this returns, which lets callers capture their
// locals by reference.
void CompareWindow::RunAction(const std::string& label, const std::function<void()>& action) {
  if (search_ || acting_ || main_.Searching() || main_.ActionRunning()) return;
  acting_ = true;
  host_.StopRequested = false;
  UpdateButtons();
  {
    actions::JournalRun run(host_, label);
    action();
  }
  acting_ = false;
  UpdateButtons();
}

void CompareWindow::CopySelected() {
  const std::vector<int> entries = SelectedEntries();
  if (entries.empty()) return;
  RunAction("Copy into the reference folder", [&] {
    // Rows leave the list according to out.copied, not the selection, so an entry not reported as
    // copied stays and can be tried again.
    const actions::CopyIntoOutcome out =
        actions::CopyIntoReference(host_, entries, options_.Reference, options_.Roots);
    RemoveRows(out.copied);
  });
}

void CompareWindow::MoveSelected() {
  const std::vector<int> entries = SelectedEntries();
  if (entries.empty()) return;
  const auto folder = main_.ChooseFolder(tr("Move to folder"), {});
  if (!folder) return;
  RunAction("Move",
            [&] { RemoveRows(actions::MoveListed(host_, entries, *folder, options_.Roots)); });
}

void CompareWindow::DeleteSelected() {
  const std::vector<int> entries = SelectedEntries();
  if (entries.empty()) return;
  const QString question =
      (TrashCheck->isChecked() ? tr("Move %1 files to the trash?") : tr("Delete %1 files?"))
          .arg(entries.size()) +
      tr("\n\nOnly files whose copy in the reference folder, at the same relative path, holds "
         "the same contents now are removed; the others stay.");
  if (main_.AskUser(kCaption, question, actions::Buttons::YesNoSafe) != actions::Answer::Yes)
    return;
  // Read once before the run: the check box stays enabled during it, but a later click does not
  // alter this deletion.
  host_.recycle = TrashCheck->isChecked();
  RunAction("Delete", [&] {
    RemoveRows(actions::RemoveCopied(host_, entries, options_.Reference, options_.Roots));
  });
}

}  // namespace tspot::ui
