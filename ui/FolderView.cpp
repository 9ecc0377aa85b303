/*
 * Shows the duplicate folders of the main window's result as a tree and moves a selected one to
 * the trash. Refresh rebuilds the tree from the result; a selection decides through
 * SelectedGroupFolder whether the trash button is enabled, and TrashSelected asks that same method
 * again for the folder and the copy to compare it with. After a successful move the tree is
 * trimmed in place and the owner is told through a callback, without a new comparison of folders.
 */
#include "ui/FolderView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "actions/FolderAction.h"
#include "ui/MainWindow.h"
#include "ui/PathText.h"
#include "ui/SizeText.h"

namespace tspot::ui {

namespace {

constexpr int kPathRole = Qt::UserRole;       // the folder's bytes (QByteArray)
constexpr int kGroupRole = Qt::UserRole + 1;  // a group's row: true

// The length is passed explicitly and nothing is decoded, so a path that is not valid UTF-8 comes
// back from FromBytes byte for byte.
QByteArray Bytes(const std::string& s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::string FromBytes(const QVariant& v) {
  const QByteArray b = v.toByteArray();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// The new row belongs to `parent`. Column 0 shows the path as display text, but actions take it
// from kPathRole, since the shown text need not turn back into the same bytes.
QTreeWidgetItem* FolderItem(QTreeWidgetItem* parent, const std::string& path, int64_t files,
                            int64_t bytes) {
  auto* item = new QTreeWidgetItem(parent);
  item->setText(0, DisplayText(path));
  item->setData(0, kPathRole, Bytes(path));
  item->setText(1, QString::number(files));
  item->setText(2, SizeText(bytes));
  item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace

FolderView::FolderView(MainWindow& window, std::function<engine::SearchOptions()> options,
                       std::function<void(const std::string& folder)> removed,
                       std::function<actions::Journal*()> journal)
    : QDialog(&window),
      window_(window),
      options_(std::move(options)),
      removed_(std::move(removed)),
      journal_(std::move(journal)) {
  setWindowTitle(tr("Folders"));
  setModal(false);
  resize(900, 520);
  SummaryLabel = new QLabel(this);
  SummaryLabel->setWordWrap(true);
  Tree = new QTreeWidget(this);
  Tree->setColumnCount(4);
  Tree->setHeaderLabels({tr("Folder"), tr("Files"), tr("Size"), tr("Contained in")});
  Tree->setSelectionMode(QAbstractItemView::SingleSelection);
  Tree->setUniformRowHeights(true);
  Tree->header()->setStretchLastSection(true);
  Tree->setColumnWidth(0, 420);
  TrashButton = new QPushButton(tr("Move folder to &trash"), this);
  TrashButton->setToolTip(
      tr("Compares every file of the selected folder with its copy in another folder of its "
         "group, then moves the folder to the trash as a whole"));
  RefreshButton = new QPushButton(tr("&Refresh"), this);
  CloseButton = new QPushButton(tr("Close"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(TrashButton);
  buttons->addStretch(1);
  buttons->addWidget(RefreshButton);
  buttons->addWidget(CloseButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SummaryLabel);
  layout->addWidget(Tree, 1);
  layout->addLayout(buttons);
  connect(Tree, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(TrashButton, &QPushButton::clicked, this, [this] { TrashSelected(); });
  connect(RefreshButton, &QPushButton::clicked, this, [this] { Refresh(); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  // Nothing is selected yet, so this starts the trash button disabled.
  SelectionChanged();
}

void FolderView::Refresh() {
  // Cleared before the early returns below, so that rows of an earlier result don't stay on show
  // beside a message saying there is no list.
  Tree->clear();
  if (window_.Searching()) {
    SummaryLabel->setText(tr("A search is under way: its folders are listed when it ends."));
    SelectionChanged();
    return;
  }
  const engine::FolderGroups found = engine::FindFolderGroups(window_.Result(), options_());
  if (!found.complete) {
    SummaryLabel->setText(
        tr("The search did not end: folders are compared only after a whole search."));
    SelectionChanged();
    return;
  }
  QString summary = DisplayText(engine::FolderSummaryText(found));
  if (!window_.Result().Unreadable.empty())
    summary += tr(". Folders holding paths that could not be read are left out.");
  SummaryLabel->setText(summary);
  int number = 0;
  for (const engine::FolderGroup& g : found.groups) {
    auto* group = new QTreeWidgetItem(Tree);
    group->setText(0, tr("%1 equal folders").arg(g.folders.size()));
    group->setText(1, QString::number(g.files));
    group->setText(2, SizeText(g.bytes));
    group->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    group->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    // Readers test only whether this role holds a value, so the number itself doesn't matter. What
    // counts is that the heading of the contained folders has none.
    group->setData(0, kGroupRole, ++number);
    // Headings can't be selected, which leaves folder rows as the only possible selection.
    group->setFlags(group->flags() & ~Qt::ItemIsSelectable);
    for (const std::string& f : g.folders) FolderItem(group, f, g.files, g.bytes);
    group->setExpanded(true);
  }
  if (!found.contained.empty()) {
    // This heading gets no kGroupRole, so SelectedGroupFolder returns null for the folders under
    // it and they can't be moved to the trash from here.
    auto* contained = new QTreeWidgetItem(Tree);
    contained->setText(0, tr("Contained in other folders"));
    contained->setFlags(contained->flags() & ~Qt::ItemIsSelectable);
    for (const engine::ContainedFolder& c : found.contained) {
      QTreeWidgetItem* item = FolderItem(contained, c.folder, c.files, c.bytes);
      item->setText(3, DisplayText(c.in));
    }
    contained->setExpanded(true);
  }
  SelectionChanged();
}

QTreeWidgetItem* FolderView::SelectedGroupFolder(std::string& folder,
                                                 std::string& counterpart) const {
  const QList<QTreeWidgetItem*> selected = Tree->selectedItems();
  if (selected.size() != 1) return nullptr;
  QTreeWidgetItem* item = selected.front();
  QTreeWidgetItem* group = item->parent();
  // Rejects a row without a parent, a folder under the contained heading and a group with no
  // second folder left to compare with.
  if (!group || !group->data(0, kGroupRole).isValid() || group->childCount() < 2) return nullptr;
  folder = FromBytes(item->data(0, kPathRole));
  // The counterpart is the first other folder in the group: among A, B and C, selecting A gives B,
  // while selecting B or C gives A.
  for (int k = 0; k < group->childCount(); ++k)
    if (group->child(k) != item) {
      counterpart = FromBytes(group->child(k)->data(0, kPathRole));
      return item;
    }
  return nullptr;
}

void FolderView::SelectionChanged() {
  std::string folder, counterpart;
  // Both strings are filled only because the lookup needs them; just its null or non-null result
  // is used.
  TrashButton->setEnabled(!window_.Searching() && !window_.ActionRunning() &&
                          SelectedGroupFolder(folder, counterpart) != nullptr);
}

void FolderView::TrashSelected() {
  std::string folder, counterpart;
  QTreeWidgetItem* item = SelectedGroupFolder(folder, counterpart);
  // Tested again at the click, as a search or an action may have begun since the button was last
  // updated.
  if (!item || window_.Searching() || window_.ActionRunning()) return;
  const QString question =
      tr("Move the folder\n%1\nto the trash?\n\nEach of its files is first compared in full with "
         "its copy in\n%2")
          .arg(DisplayText(folder), DisplayText(counterpart));
  if (window_.AskUser(tr("Folders"), question, actions::Buttons::YesNoSafe) != actions::Answer::Yes)
    return;
  setCursor(Qt::WaitCursor);
  // The journal is asked for at each move, not kept. An empty std::function would throw when
  // called, hence the test before it.
  const actions::FolderRemoval r = actions::TrashDuplicateFolder(
      window_.Result(), folder, counterpart, journal_ ? journal_() : nullptr);
  unsetCursor();
  if (!r.done) {
    window_.AskUser(tr("Folders"),
                    tr("The folder was left as it is:\n") + MessageText(r.message, {folder}),
                    actions::Buttons::Ok);
    return;
  }
  // The parent is read before the row is deleted, because the row is gone afterwards; deleting it
  // also takes it out of the group's children.
  QTreeWidgetItem* group = item->parent();
  delete item;
  // A folder left alone is no duplicate any more, so its heading goes and takes that last row with
  // it. A group of two disappears; a group of three keeps two rows.
  if (group->childCount() < 2) delete group;
  if (removed_) removed_(folder);
  SummaryLabel->setText(tr("Moved to the trash: %1").arg(DisplayText(folder)));
  // Moved, but not all went as it should (the journal refused the step's record): say so.
  if (!r.message.empty())
    window_.AskUser(tr("Folders"), MessageText(r.message, {folder}), actions::Buttons::Ok);
  SelectionChanged();
}

void InstallFolderView(MainWindow& window, std::function<engine::SearchOptions()> options,
                       std::function<void(const std::string& folder)> removed,
                       std::function<actions::Journal*()> journal) {
  auto* action = new QAction(QObject::tr("&Folders..."), &window);
  action->setStatusTip(QObject::tr(
      "List the folders whose whole trees are equal, and those whose files all have copies in "
      "another folder"));
  window.EditMenu->addSeparator();
  window.EditMenu->addAction(action);
  // The slot's captures are const when it runs, so the view's pointer sits in a shared holder that
  // the first use can fill and later uses find again.
  auto view = std::make_shared<FolderView*>(nullptr);
  QObject::connect(action, &QAction::triggered, &window,
                   [&window, options, removed, journal, view] {
                     // The view is made once, as a child of the window, which deletes it. Closing
                     // only hides it, so each later use refreshes the same dialog before showing
                     // it.
                     if (!*view) *view = new FolderView(window, options, removed, journal);
                     (*view)->Refresh();
                     (*view)->show();
                     (*view)->raise();
                     (*view)->activateWindow();
                   });
}

}  // namespace tspot::ui
