#pragma once
// The rows of the group list: one per group of equal files. The model holds every group the
// search found (in the order found) with what its columns show, kept as numbers and folded
// bytes so that a sort or a filter over 100,000 groups compares keys at hand, never texts
// built per comparison; its rows are the groups the filter shows, in the order of the sort.
// A group is known by its caption (the catalogue index of its first file plus 1); the path
// shown in "File" is read from that file's record, where the bytes live.

#include <QString>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/KeepPolicy.h"
#include "ui/GroupFilter.h"
#include "ui/ResultListModel.h"

namespace tspot::ui {

class GroupListModel : public ResultListModel {
  Q_OBJECT

 public:
  enum Column { kGroup = 0, kSize, kFiles, kReclaimable, kFile, kColumnCount };

  // The catalogue entries of the group whose first file is entry `anchor` (the anchor first),
  // as the search recorded them: from the copies of a running search, else from the result.
  using EntriesLookup = std::function<std::vector<int>(int anchor)>;
  // Which file of a group is kept, for the reclaimable figure.
  using KeepLookup = std::function<const engine::KeepPolicy&()>;

  GroupListModel(RecordLookup lookup, EntriesLookup entries, KeepLookup keep,
                 QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // A group found: its columns are worked out now, from the records its entries have now. It
  // becomes a pending row when the filter shows it; Flush puts it in its place of the sort.
  void Append(int caption);
  void Flush() override;
  void Clear() override;
  // The group of that row leaves the list for good (a later filter does not bring it back).
  void RemoveRow(int row) override;
  // Names the group of that row by another of its files (its first file is gone); its columns
  // stay until Update gives them the files left.
  void SetValue(int row, int caption) override;

  int Caption(int row) const;
  // The row showing the group of `caption`, or -1 (hidden, removed, never found).
  int RowOf(int caption) const;

  // Sorts the rows by `column` (a Column), `order` 1 ascending or -1 descending, and keeps the
  // selection on the rows it was on. Rows that tie keep their order. Groups added later take
  // their place in this order.
  void Sort(int column, int order);
  int SortColumn() const { return sortColumn_; }
  int SortOrder() const { return sortOrder_; }

  // Shows only the groups `filter` lets through (a model reset: the views lose their
  // selection). Groups added later are filtered as they come.
  void SetFilter(GroupFilter filter);
  const GroupFilter& Filter() const { return filter_; }
  // Groups held, shown or hidden by the filter (removed ones are not held).
  int HeldCount() const { return held_; }

  // The reclaimable figure of every group again (the keep folders or rule changed), and the
  // order with it when the list is sorted by it.
  void Recount();
  // The columns of the group of `caption` from `entries` as a listing found them now (files
  // gone or changed since the search); the row stays where it is.
  void Update(int caption, const std::vector<int>& entries);

 private:
  struct Group {
    int caption = 0;
    int files = 0;
    int64_t size = 0;
    int64_t reclaimable = 0;
    std::string fileKey;  // the first file's path, folded: the sort key of "File"
    std::string paths;    // GroupPathsText of its files, made when a filter first needs it
    bool pathsMade = false;
    bool removed = false;
  };

  void Measure(Group& g, const std::vector<int>& entries) const;
  bool Shows(Group& g);
  // Three-way comparison of two groups by the sort column, in the sort direction.
  int Compare(const Group& a, const Group& b) const;
  QString PathOf(int caption) const;

  EntriesLookup entries_;
  KeepLookup keep_;
  std::vector<Group> groups_;
  std::unordered_map<int, int> slotOf_;  // caption -> index in groups_
  int held_ = 0;
  int sortColumn_ = kGroup;
  int sortOrder_ = 1;
  GroupFilter filter_;
};

}  // namespace tspot::ui
