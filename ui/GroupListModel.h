#pragma once
// The rows of the group list: one per group of equal files, in the order found. A row keeps
// only its caption (the catalogue index of the group's first file plus 1); the path shown in
// the column "File" is read from the catalogue, where the bytes live.

#include <QAbstractTableModel>
#include <vector>

#include "engine/Engine.h"

namespace tspot::ui {

class GroupListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit GroupListModel(const engine::TEngine& eng, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Rows added by Append stay pending, unseen by the views, until Flush: a search that records
  // 100,000 groups then notifies the views once per batch instead of once per row.
  void Append(int caption);
  void Flush();
  // Rows, pending ones included.
  int Count() const { return static_cast<int>(captions_.size()); }
  int Caption(int row) const;
  void Clear();
  void RemoveRow(int row);

  // Sorts the rows and keeps the selection on the rows it was on. `mode` 0 sorts by the
  // caption's number, 1 by the path ignoring case; `order` is 1 (ascending) or -1.
  void Sort(int mode, int order);

 private:
  QString PathOf(int caption) const;

  const engine::TEngine& eng_;
  std::vector<int> captions_;
  int committed_ = 0;
};

}  // namespace tspot::ui
