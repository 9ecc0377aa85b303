#pragma once
// The rows of the equal-files list: the members of the group listed last. A row keeps the
// catalogue index of its file; its columns (name, folder, size, modification time, kind), the
// row image and the target (tip of a link, shortcut or hard-linked name) are read from the
// file's record.

#include <QString>
#include <vector>

#include "ui/ResultListModel.h"

namespace tspot::actions {
class Marks;
}

namespace tspot::ui {

// "File", "Hard link", "Symbolic link" or "Shortcut" for an engine::Kind.
QString KindText(int kind);

class EqualFilesModel : public ResultListModel {
  Q_OBJECT

 public:
  enum Column { kName = 0, kFolder, kSize, kModified, kKind, kColumnCount };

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

  // Adds a pending row for catalogue entry `index`.
  void Append(int index) { AppendValue(index); }

  // Catalogue index of a row, or -1 for a row that does not exist.
  int IndexOf(int row) const { return ValueAt(row, -1); }
  const std::vector<int>& Indexes() const { return Values(); }

  // Sorts by `column` (a Column; the folder sorts by the whole path: folder, then name),
  // `order` 1 ascending or -1 descending: texts ignoring case, sizes and times as numbers.
  // Keeps the selection on its rows; rows that tie keep their order.
  void Sort(int column, int order);

 signals:
  // A check box was clicked: the marks changed.
  void MarksChanged();

 private:
  actions::Marks* marks_ = nullptr;
};

}  // namespace tspot::ui
