#pragma once
// The rows of the group list: one per group of equal files, in the order found. A row keeps
// only its caption (the catalogue index of the group's first file plus 1); the path shown in
// the column "File" is read from that file's record, where the bytes live.

#include <QString>

#include "ui/ResultListModel.h"

namespace tspot::ui {

class GroupListModel : public ResultListModel {
  Q_OBJECT

 public:
  explicit GroupListModel(RecordLookup lookup, QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  int Caption(int row) const { return ValueAt(row, 0); }

  // Sorts the rows and keeps the selection on the rows it was on. `mode` 0 sorts by the
  // caption's number, 1 by the path ignoring case; `order` is 1 (ascending) or -1.
  void Sort(int mode, int order);

 private:
  QString PathOf(int caption) const;
};

}  // namespace tspot::ui
