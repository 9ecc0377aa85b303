#include "ui/EqualFilesModel.h"

#include <utility>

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
