#include "ui/GroupListModel.h"

#include "ui/PathText.h"
#include "ui/RowOrder.h"

namespace tspot::ui {

GroupListModel::GroupListModel(const engine::TEngine& eng, QObject* parent)
    : QAbstractTableModel(parent), eng_(eng) {}

int GroupListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : committed_;
}

int GroupListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QString GroupListModel::PathOf(int caption) const {
  // A row outlives nothing: the reset clears the rows before it frees the catalogue. The
  // bound check only keeps a stale caption from reading past the end.
  const int index = caption - 1;
  if (index < 0 || index >= static_cast<int>(eng_.FileList.size())) return {};
  return DisplayText(eng_.FileList[static_cast<size_t>(index)].Path());
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= committed_) return {};
  const int caption = captions_[static_cast<size_t>(index.row())];
  if (role == Qt::DisplayRole) {
    return index.column() == 0 ? QVariant(QString::number(caption)) : QVariant(PathOf(caption));
  }
  return {};
}

QVariant GroupListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? tr("Group") : tr("File");
}

void GroupListModel::Append(int caption) {
  captions_.push_back(caption);
}

void GroupListModel::Flush() {
  const int n = Count();
  if (n == committed_) return;
  beginInsertRows(QModelIndex(), committed_, n - 1);
  committed_ = n;
  endInsertRows();
}

int GroupListModel::Caption(int row) const {
  if (row < 0 || row >= Count()) return 0;
  return captions_[static_cast<size_t>(row)];
}

void GroupListModel::Clear() {
  beginResetModel();
  captions_.clear();
  captions_.shrink_to_fit();
  committed_ = 0;
  endResetModel();
}

void GroupListModel::RemoveRow(int row) {
  Flush();
  if (row < 0 || row >= committed_) return;
  beginRemoveRows(QModelIndex(), row, row);
  captions_.erase(captions_.begin() + row);
  --committed_;
  endRemoveRows();
}

void GroupListModel::Sort(int mode, int order) {
  Flush();
  std::vector<int> newOrder;
  if (mode == 0) {
    newOrder = OrderByNumber(captions_, order);
  } else {
    std::vector<QString> paths;
    paths.reserve(captions_.size());
    for (int c : captions_) paths.push_back(PathOf(c));
    newOrder = OrderByText(paths, order);
  }
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const std::vector<int> newRowOf = ApplyOrder(captions_, newOrder);
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& i : from)
    to.push_back(index(newRowOf[static_cast<size_t>(i.row())], i.column()));
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace tspot::ui
