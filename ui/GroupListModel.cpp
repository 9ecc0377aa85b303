#include "ui/GroupListModel.h"

#include <utility>

#include "ui/PathText.h"
#include "ui/RowOrder.h"

namespace tspot::ui {

GroupListModel::GroupListModel(RecordLookup lookup, QObject* parent)
    : ResultListModel(std::move(lookup), 2, parent) {}

QString GroupListModel::PathOf(int caption) const {
  // A row outlives nothing: the reset clears the rows before it frees the catalogue. The
  // lookup only keeps a stale caption from reading past the end.
  const engine::FileRecord* f = Record(caption - 1);
  return f ? DisplayText(f->Path()) : QString();
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Committed()) return {};
  const int caption = Caption(index.row());
  if (role == Qt::DisplayRole) {
    return index.column() == 0 ? QVariant(QString::number(caption)) : QVariant(PathOf(caption));
  }
  return {};
}

QVariant GroupListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? tr("Group") : tr("File");
}

void GroupListModel::Sort(int mode, int order) {
  Flush();
  if (mode == 0) {
    Reorder(OrderByNumber(Values(), order));
    return;
  }
  std::vector<QString> paths;
  paths.reserve(Values().size());
  for (int c : Values()) paths.push_back(PathOf(c));
  Reorder(OrderByText(paths, order));
}

}  // namespace tspot::ui
