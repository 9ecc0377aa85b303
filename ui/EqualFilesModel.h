#pragma once
// The rows of the equal-files list: the members of the group listed last. A row keeps the
// catalogue index of its file; the path, the kind (row image) and the target (tooltip of a
// link, shortcut or hard-linked name) are read from the file's record.

#include <vector>

#include "ui/ResultListModel.h"

namespace tspot::actions {
class Marks;
}

namespace tspot::ui {

class EqualFilesModel : public ResultListModel {
  Q_OBJECT

 public:
  explicit EqualFilesModel(RecordLookup lookup, QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The first column carries the mark of its file as a check box, once SetMarks gave the marks.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // The marks the check boxes show and change (owned by the window; null: no check boxes).
  void SetMarks(actions::Marks* marks) { marks_ = marks; }
  // Repaints every row's check box after the marks changed elsewhere (a mark rule).
  void MarksRepaint();

  // Catalogue index of a row, or -1 for a row that does not exist.
  int IndexOf(int row) const { return ValueAt(row, -1); }
  const std::vector<int>& Indexes() const { return Values(); }

  // Sorts by path ignoring case (`order` 1 ascending, -1 descending), keeping the selection on
  // its rows; equal paths keep their order.
  void Sort(int order);

 signals:
  // A check box was clicked: the marks changed.
  void MarksChanged();

 private:
  actions::Marks* marks_ = nullptr;
};

}  // namespace tspot::ui
