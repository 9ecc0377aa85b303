#include "ui/EqualFilesModel.h"

#include <utility>

#include "actions/Marks.h"
#include "ui/Icons.h"
#include "ui/PathDelegate.h"
#include "ui/PathText.h"
#include "ui/RowOrder.h"

namespace tspot::ui {

EqualFilesModel::EqualFilesModel(RecordLookup lookup, QObject* parent)
    : ResultListModel(std::move(lookup), 1, parent) {}

QVariant EqualFilesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Committed()) return {};
  // The reset clears the rows before the catalogue; the check only guards a stale row.
  const engine::FileRecord* f = Record(IndexOf(index.row()));
  if (!f) return {};
  if (role == Qt::CheckStateRole) {
    if (!marks_ || index.column() != 0) return {};
    return marks_->IsMarked(IndexOf(index.row())) ? Qt::Checked : Qt::Unchecked;
  }
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(f->Path());
    case Qt::DecorationRole:
      return ActionImage(f->Kind());
    case Qt::ToolTipRole:
      // A plain file shows no tip; a link, shortcut or hard-linked name shows the file it
      // stands for, as plain text whatever the name holds.
      if (f->Kind() == engine::kPlain) return {};
      return PlainTip(DisplayText(f->Target()));
    case kTargetRole:
      return f->Kind() == engine::kPlain ? QVariant() : QVariant(DisplayText(f->Target()));
    default:
      return {};
  }
}

QVariant EqualFilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section != 0) return {};
  return tr("Equal files");
}

Qt::ItemFlags EqualFilesModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = ResultListModel::flags(index);
  if (marks_ && index.isValid() && index.column() == 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

bool EqualFilesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!marks_ || role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 ||
      index.row() >= Committed())
    return ResultListModel::setData(index, value, role);
  marks_->Set(IndexOf(index.row()), value.toInt() == Qt::Checked);
  emit dataChanged(index, index, {Qt::CheckStateRole});
  emit MarksChanged();
  return true;
}

void EqualFilesModel::MarksRepaint() {
  if (Committed() > 0)
    emit dataChanged(index(0, 0), index(Committed() - 1, 0), {Qt::CheckStateRole});
}

void EqualFilesModel::Sort(int order) {
  Flush();
  std::vector<QString> paths;
  paths.reserve(Indexes().size());
  for (int i : Indexes()) {
    const engine::FileRecord* f = Record(i);
    paths.push_back(f ? DisplayText(f->Path()) : QString());
  }
  Reorder(OrderByText(paths, order));
}

}  // namespace tspot::ui
