#pragma once
// What the two result lists share: rows that each keep one number (the group list the place of
// its group among those it holds; the equal-files list a catalogue entry), rows added in
// batches that the views see at Flush, removal, repainting, and a reorder that keeps the
// selection on its rows. The record behind a number comes from a lookup the window
// gives: the result's catalogue, or, while a search runs, the copies of the groups found.

#include <QAbstractTableModel>
#include <functional>
#include <vector>

#include "engine/FileRecord.h"

namespace tspot::ui {

class ResultListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The record of catalogue entry `index`, or null when there is none (a stale row).
  using RecordLookup = std::function<const engine::FileRecord*(int index)>;

  ResultListModel(RecordLookup lookup, int columns, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;

  // Rows added stay pending, unseen by the views, until Flush: a search that records 100,000
  // groups then notifies the views once per batch instead of once per row.
  virtual void Flush();
  // Rows, pending ones included.
  int Count() const { return static_cast<int>(rows_.size()); }
  virtual void Clear();
  virtual void RemoveRow(int row);
  // Gives a row another number (a group whose first file is gone is named by the next one).
  virtual void SetValue(int row, int value);
  // Repaints a row after its record changed.
  void Refresh(int row);

 protected:
  // Adds a pending row keeping `value`.
  void AppendValue(int value);
  // The number kept by row `row` (pending rows included), or `none` past the end.
  int ValueAt(int row, int none) const;
  // Every row anew (a model reset): the views forget their selection.
  void ResetRows(std::vector<int> values);
  const std::vector<int>& Values() const { return rows_; }
  const engine::FileRecord* Record(int index) const { return lookup_(index); }
  // Rows the views have been told of.
  int Committed() const { return committed_; }
  // Puts the rows in `newOrder` (old row numbers in their new order) and moves the views'
  // persistent indexes, so the selection stays on its rows.
  void Reorder(const std::vector<int>& newOrder);

 private:
  RecordLookup lookup_;
  int columns_;
  std::vector<int> rows_;
  int committed_ = 0;
};

}  // namespace tspot::ui
