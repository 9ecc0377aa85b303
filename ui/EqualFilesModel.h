#pragma once
// The rows of the equal-files list: the members of the group listed last. A row keeps the
// catalogue index of its file; the path, the kind (row image) and the target (tooltip of a
// link, shortcut or hard-linked name) are read from the catalogue's FINFO.

#include <QAbstractListModel>
#include <vector>

#include "engine/Engine.h"

namespace tspot::ui {

class EqualFilesModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit EqualFilesModel(const engine::TEngine& eng, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Pending rows, as in the group list: views see them after Flush.
  void Append(int index);
  void Flush();
  int Count() const { return static_cast<int>(indexes_.size()); }
  // Catalogue index of a row, or -1 for a row that does not exist.
  int IndexOf(int row) const;
  const std::vector<int>& Indexes() const { return indexes_; }
  void Clear();
  void RemoveRow(int row);
  // Repaints a row after its FINFO changed.
  void Refresh(int row);

  // Sorts by path ignoring case (`order` 1 ascending, -1 descending), keeping the selection on
  // its rows; equal paths keep their order.
  void Sort(int order);

 private:
  const engine::TEngine& eng_;
  std::vector<int> indexes_;
  int committed_ = 0;
};

}  // namespace tspot::ui
