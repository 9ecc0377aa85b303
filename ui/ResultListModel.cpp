/*
 * Keeps one number per row and reveals rows to the views in steps: AppendValue only grows `rows_`,
 * and Flush announces what lies past `committed_`, the count rowCount reports. RemoveRow and
 * SetValue flush first, so they can also act on a row that was still pending.
 */
#include "ui/ResultListModel.h"

#include <utility>

#include "ui/RowOrder.h"

namespace tspot::ui {

ResultListModel::ResultListModel(RecordLookup lookup, int columns, QObject* parent)
    : QAbstractTableModel(parent), lookup_(std::move(lookup)), columns_(columns) {}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : committed_;
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

void ResultListModel::AppendValue(int value) {
  rows_.push_back(value);
}

void ResultListModel::ResetRows(std::vector<int> values) {
  beginResetModel();
  rows_ = std::move(values);
  committed_ = Count();
  endResetModel();
}

void ResultListModel::Flush() {
  const int n = Count();
  if (n == committed_) return;
  // The range is inclusive: with 3 rows committed and 5 held, rows 3 and 4 are announced.
  // `committed_` changes between the begin and end calls, so views see the new count only once the
  // insertion is open.
  beginInsertRows(QModelIndex(), committed_, n - 1);
  committed_ = n;
  endInsertRows();
}

int ResultListModel::ValueAt(int row, int none) const {
  if (row < 0 || row >= Count()) return none;
  return rows_[static_cast<size_t>(row)];
}

void ResultListModel::Clear() {
  beginResetModel();
  rows_.clear();
  // clear() alone would keep the capacity of a large result.
  rows_.shrink_to_fit();
  committed_ = 0;
  endResetModel();
}

void ResultListModel::RemoveRow(int row) {
  Flush();
  if (row < 0 || row >= committed_) return;
  beginRemoveRows(QModelIndex(), row, row);
  rows_.erase(rows_.begin() + row);
  --committed_;
  endRemoveRows();
}

void ResultListModel::SetValue(int row, int value) {
  Flush();
  if (row < 0 || row >= committed_ || rows_[static_cast<size_t>(row)] == value) return;
  rows_[static_cast<size_t>(row)] = value;
  Refresh(row);
}

void ResultListModel::Refresh(int row) {
  if (row < 0 || row >= committed_) return;
  emit dataChanged(index(row, 0), index(row, columns_ - 1));
}

// `newOrder` must name each row of `rows_` once, pending rows included, because ApplyOrder
// rearranges the whole vector.
void ResultListModel::Reorder(const std::vector<int>& newOrder) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const std::vector<int> newRowOf = ApplyOrder(rows_, newOrder);
  // Read after the signal above, as views may create persistent indexes in response to it; these
  // still carry old row numbers.
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& i : from)
    to.push_back(index(newRowOf[static_cast<size_t>(i.row())], i.column()));
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace tspot::ui
