#include "ui/EqualFilesModel.h"

#include "ui/Icons.h"
#include "ui/PathDelegate.h"
#include "ui/PathText.h"
#include "ui/RowOrder.h"

namespace tspot::ui {

EqualFilesModel::EqualFilesModel(const engine::TEngine& eng, QObject* parent)
    : QAbstractListModel(parent), eng_(eng) {}

int EqualFilesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : committed_;
}

QVariant EqualFilesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= committed_) return {};
  const int i = indexes_[static_cast<size_t>(index.row())];
  // The reset clears the rows before the catalogue; the check only guards a stale row.
  if (i < 0 || i >= static_cast<int>(eng_.FileList.size())) return {};
  const engine::FINFO& f = eng_.FileList[static_cast<size_t>(i)];
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(f.Path());
    case Qt::DecorationRole:
      return ActionImage(f.Kind());
    case Qt::ToolTipRole:
      // A plain file shows no tip; a link, shortcut or hard-linked name shows the file it
      // stands for, as plain text whatever the name holds.
      if (f.Kind() == engine::kPlain) return {};
      return PlainTip(DisplayText(f.Target()));
    case kTargetRole:
      return f.Kind() == engine::kPlain ? QVariant() : QVariant(DisplayText(f.Target()));
    default:
      return {};
  }
}

QVariant EqualFilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section != 0) return {};
  return tr("Equal files");
}

void EqualFilesModel::Append(int index) {
  indexes_.push_back(index);
}

void EqualFilesModel::Flush() {
  const int n = Count();
  if (n == committed_) return;
  beginInsertRows(QModelIndex(), committed_, n - 1);
  committed_ = n;
  endInsertRows();
}

int EqualFilesModel::IndexOf(int row) const {
  if (row < 0 || row >= Count()) return -1;
  return indexes_[static_cast<size_t>(row)];
}

void EqualFilesModel::Clear() {
  beginResetModel();
  indexes_.clear();
  committed_ = 0;
  endResetModel();
}

void EqualFilesModel::RemoveRow(int row) {
  Flush();
  if (row < 0 || row >= committed_) return;
  beginRemoveRows(QModelIndex(), row, row);
  indexes_.erase(indexes_.begin() + row);
  --committed_;
  endRemoveRows();
}

void EqualFilesModel::Refresh(int row) {
  if (row < 0 || row >= committed_) return;
  const QModelIndex i = index(row, 0);
  emit dataChanged(i, i);
}

void EqualFilesModel::Sort(int order) {
  Flush();
  std::vector<QString> paths;
  paths.reserve(indexes_.size());
  for (int i : indexes_) {
    paths.push_back(i >= 0 && i < static_cast<int>(eng_.FileList.size())
                        ? DisplayText(eng_.FileList[static_cast<size_t>(i)].Path())
                        : QString());
  }
  const std::vector<int> newOrder = OrderByText(paths, order);
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const std::vector<int> newRowOf = ApplyOrder(indexes_, newOrder);
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& i : from)
    to.push_back(index(newRowOf[static_cast<size_t>(i.row())], i.column()));
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace tspot::ui
