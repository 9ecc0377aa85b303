/*
 * Turns groups of equal files into sorted, filtered rows. A row's value is a slot, the group's
 * index in groups_, so sorting and filtering move only slot numbers while the groups stay where
 * Append put them. Append measures a group and queues its row if the filter passes it; Flush
 * commits the queued rows and merges them into the sort. slotOf_ leads from a caption to its slot
 * and has to follow each change of caption. Removed groups are only marked, since erasing one
 * would shift the slots behind it.
 */
#include "ui/GroupListModel.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "engine/Reclaimable.h"
#include "ui/PathText.h"
#include "ui/SizeText.h"

namespace tspot::ui {

namespace {

// Returns a sign rather than a difference: two int64_t sizes can lie further apart than an int
// holds.
template <typename T>
int Three(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// What keep_ returns is not stored, so a changed keep policy reaches groups already measured only
// through Recount or Update.
GroupListModel::GroupListModel(RecordLookup lookup, EntriesLookup entries, KeepLookup keep,
                               QObject* parent)
    : ResultListModel(std::move(lookup), kColumnCount, parent),
      entries_(std::move(entries)),
      keep_(std::move(keep)) {}

QString GroupListModel::PathOf(int caption) const {
  // A row outlives nothing: the reset clears the rows before it frees the catalogue. The
  // lookup only keeps a stale caption from reading past the end.
  const engine::FileRecord* f = Record(caption - 1);
  return f ? DisplayText(f->Path()) : QString();
}

// Captions are entry indexes plus 1, which leaves 0 free to mean that there is no such row.
int GroupListModel::Caption(int row) const {
  const int slot = ValueAt(row, -1);
  return slot < 0 ? 0 : groups_[static_cast<size_t>(slot)].caption;
}

// The slot comes from the hash table but the row from a scan of the rows, so a call costs time in
// proportion to the list. A group hidden by the filter has a slot and no row, hence the second -1.
int GroupListModel::RowOf(int caption) const {
  const auto it = slotOf_.find(caption);
  if (it == slotOf_.end()) return -1;
  const std::vector<int>& rows = Values();
  const auto row = std::find(rows.begin(), rows.end(), it->second);
  return row == rows.end() ? -1 : static_cast<int>(row - rows.begin());
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Committed()) return {};
  const Group& g = groups_[static_cast<size_t>(ValueAt(index.row(), 0))];
  const int column = index.column();
  if (role == Qt::TextAlignmentRole && column != kFile)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::DisplayRole) {
    switch (column) {
      case kGroup:
        return QString::number(g.caption);
      case kSize:
        return SizeText(g.size);
      case kFiles:
        return QString::number(g.files);
      case kReclaimable:
        return SizeText(g.reclaimable);
      case kFile:
        return PathOf(g.caption);
      default:
        return {};
    }
  }
  if (role == Qt::ToolTipRole) {
    // Sizes are rounded to one decimal: the tip has the exact count.
    if (column == kSize) return ExactBytesText(g.size);
    if (column == kReclaimable) return ExactBytesText(g.reclaimable);
  }
  return {};
}

QVariant GroupListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) {
    switch (section) {
      case kGroup:
        return tr("Group");
      case kSize:
        return tr("Size");
      case kFiles:
        return tr("Files");
      case kReclaimable:
        return tr("Reclaimable");
      case kFile:
        return tr("File");
      default:
        return {};
    }
  }
  if (role == Qt::ToolTipRole) {
    switch (section) {
      case kSize:
        return tr("Size of one file of the group");
      case kFiles:
        return tr("Number of files in the group");
      case kReclaimable:
        return tr("Space that deleting all but the kept file of the group would free");
      case kFile:
        return tr("The first file of the group");
      default:
        return {};
    }
  }
  return {};
}

// g.size has to be set before GroupReclaimable, which takes it. The files are equal, so the first
// record's size serves for all; a missing record or a negative size gives 0. g.files counts
// entries whether or not they have a record.
void GroupListModel::Measure(Group& g, const std::vector<int>& entries) const {
  std::vector<const engine::FileRecord*> records;
  records.reserve(entries.size());
  for (int e : entries) records.push_back(Record(e));
  const engine::FileRecord* first = records.empty() ? nullptr : records.front();
  g.files = static_cast<int>(entries.size());
  g.size = first ? std::max<int64_t>(first->Size, 0) : 0;
  g.reclaimable = engine::GroupReclaimable(keep_(), records, g.size);
  g.fileKey = first ? FoldPath(first->Path()) : std::string();
}

// Gathers the folded paths only once a filter has a text, then reuses them until Update or
// SetValue resets pathsMade. Without a text g.paths may be empty, and the size alone decides.
bool GroupListModel::Shows(Group& g) {
  if (g.removed) return false;
  if (filter_.NeedsPaths() && !g.pathsMade) {
    g.paths.clear();
    for (int e : entries_(g.caption - 1))
      if (const engine::FileRecord* f = Record(e)) AppendFoldedPath(g.paths, f->Path());
    g.pathsMade = true;
  }
  return filter_.Shows(g.paths, g.size);
}

void GroupListModel::Append(int caption) {
  Group g;
  g.caption = caption;
  std::vector<int> entries = entries_(caption - 1);
  // With no entries recorded, the group is measured as its first file alone: caption 8 gives entry
  // 7 and a file count of 1.
  if (entries.empty()) entries.push_back(caption - 1);
  Measure(g, entries);
  const int slot = static_cast<int>(groups_.size());
  slotOf_[caption] = slot;
  groups_.push_back(std::move(g));
  ++held_;
  if (Shows(groups_.back())) AppendValue(slot);
}

int GroupListModel::Compare(const Group& a, const Group& b) const {
  int c = 0;
  switch (sortColumn_) {
    case kGroup:
      c = Three(a.caption, b.caption);
      break;
    case kSize:
      c = Three(a.size, b.size);
      break;
    case kFiles:
      c = Three(a.files, b.files);
      break;
    case kReclaimable:
      c = Three(a.reclaimable, b.reclaimable);
      break;
    case kFile:
      c = a.fileKey.compare(b.fileKey);
      c = c < 0 ? -1 : (c > 0 ? 1 : 0);
      break;
    default:
      break;
  }
  // Descending flips the sign but a tie stays 0, so the stable sorts keep tied rows in their order
  // both ways.
  return sortOrder_ * c;
}

void GroupListModel::Flush() {
  const int before = Committed();
  ResultListModel::Flush();
  const int n = Committed();
  if (n == before) return;
  // The rows just shown go to their places: sorted among themselves, then merged with the
  // rows before them (which are in order), rows before them first where they tie.
  const std::vector<int>& shownSlots = Values();
  auto less = [&](int a, int b) {
    return Compare(groups_[static_cast<size_t>(shownSlots[static_cast<size_t>(a)])],
                   groups_[static_cast<size_t>(shownSlots[static_cast<size_t>(b)])]) < 0;
  };
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin() + before, order.end(), less);
  // The new rows are sorted by now, so comparing the first of them with the last old row settles
  // whether any belongs further up. The second test makes sure that the sort itself moved none of
  // them.
  if (before > 0 && !less(order[static_cast<size_t>(before)], before - 1) &&
      std::is_sorted(order.begin() + before, order.end()))
    return;  // in their places already (the usual case for the order found)
  // order[i] is the old row that goes to place i. With captions 3 and 8 shown and 5 just added,
  // ascending by group, 0, 1, 2 becomes 0, 2, 1.
  std::inplace_merge(order.begin(), order.begin() + before, order.end(), less);
  Reorder(order);
}

// The sort and the filter stay set, so groups appended afterwards come in under them.
void GroupListModel::Clear() {
  groups_.clear();
  groups_.shrink_to_fit();
  slotOf_.clear();
  held_ = 0;
  ResultListModel::Clear();
}

void GroupListModel::RemoveRow(int row) {
  Flush();
  if (row < 0 || row >= Committed()) return;
  Group& g = groups_[static_cast<size_t>(ValueAt(row, 0))];
  if (!g.removed) --held_;
  // Shows tests this mark before it looks at the paths, so their memory can go now.
  g.removed = true;
  g.paths.clear();
  g.paths.shrink_to_fit();
  ResultListModel::RemoveRow(row);
}

void GroupListModel::Sort(int column, int order) {
  Flush();
  sortColumn_ = column;
  sortOrder_ = order;
  // Starts from the rows as they stand: sorting by size and then by files leaves groups with equal
  // counts in order of size.
  const std::vector<int>& shownSlots = Values();
  std::vector<int> rows(shownSlots.size());
  std::iota(rows.begin(), rows.end(), 0);
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
    return Compare(groups_[static_cast<size_t>(shownSlots[static_cast<size_t>(a)])],
                   groups_[static_cast<size_t>(shownSlots[static_cast<size_t>(b)])]) < 0;
  });
  Reorder(rows);
}

void GroupListModel::SetFilter(GroupFilter filter) {
  filter_ = std::move(filter);
  std::vector<int> shown;
  shown.reserve(groups_.size());
  // Slots are taken in the order found, not as the rows stood, so ties fall back to the order
  // found.
  for (size_t s = 0; s < groups_.size(); ++s)
    if (Shows(groups_[s])) shown.push_back(static_cast<int>(s));
  std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
    return Compare(groups_[static_cast<size_t>(a)], groups_[static_cast<size_t>(b)]) < 0;
  });
  ResetRows(std::move(shown));
}

// Hidden groups are recounted too, since a later filter may show them. Only the reclaimable figure
// depends on the keep policy; g.size is used as last measured.
void GroupListModel::Recount() {
  for (Group& g : groups_) {
    if (g.removed) continue;
    std::vector<int> entries = entries_(g.caption - 1);
    if (entries.empty()) entries.push_back(g.caption - 1);
    std::vector<const engine::FileRecord*> records;
    records.reserve(entries.size());
    for (int e : entries) records.push_back(Record(e));
    g.reclaimable = engine::GroupReclaimable(keep_(), records, g.size);
  }
  if (Committed() > 0)
    emit dataChanged(index(0, kReclaimable), index(Committed() - 1, kReclaimable));
  // New figures can put the rows out of order, and the merge in Flush relies on that order.
  if (sortColumn_ == kReclaimable) Sort(sortColumn_, sortOrder_);
}

// An empty list changes nothing. A group hidden by the filter gets its new figures as well, just
// without a row to refresh.
void GroupListModel::Update(int caption, const std::vector<int>& entries) {
  const auto it = slotOf_.find(caption);
  if (it == slotOf_.end() || entries.empty()) return;
  Group& g = groups_[static_cast<size_t>(it->second)];
  Measure(g, entries);
  g.pathsMade = false;  // the names may have changed too
  g.paths.clear();
  const int row = RowOf(caption);
  if (row >= 0) Refresh(row);
}

void GroupListModel::SetValue(int row, int caption) {
  Flush();
  const int slot = ValueAt(row, -1);
  if (slot < 0) return;
  Group& g = groups_[static_cast<size_t>(slot)];
  if (g.caption == caption) return;
  // The slot stays the same, so the row still points at its group; only the caption's key in
  // slotOf_ moves. The paths go because Shows looks up entries by caption. The "File" cell follows
  // the new caption at once, while its sort key waits for Update.
  slotOf_.erase(g.caption);
  g.caption = caption;
  slotOf_[caption] = slot;
  g.pathsMade = false;
  g.paths.clear();
  Refresh(row);
}

}  // namespace tspot::ui
