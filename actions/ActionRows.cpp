/*
 * Ties list rows to catalogue records: RowInfo returns the record itself, not a copy, so what
 * UpdateEntry writes lands in the search result as well as on the row.
 */
#include "actions/ActionRows.h"

#include <vector>

#include "actions/ErrorBox.h"

namespace tspot::actions {

using engine::FileRecord;

StepFile FileOf(const engine::FileRecord& info) {
  return StepFile{info.Id, info.Size, info.MTime, info.CTime};
}

FileRecord& RowInfo(ActionHost& host, int row) {
  return host.Result().FileRecords.at(static_cast<size_t>(host.RowEntry(row)));
}

// True for an empty list as well, so CloneSelected tests RowCount first.
bool AllSelected(ActionHost& host) {
  int n = host.RowCount();
  for (int i = 0; i < n; ++i)
    if (!host.RowSelected(i)) return false;
  return true;
}

int FindKeptRow(ActionHost& host) {
  // Selected rows go in as null rather than being left out, so that an index here is still a row
  // number: with row 0 selected, row 1 stays at index 1.
  std::vector<const FileRecord*> rows;
  for (int i = 0; i < host.RowCount(); ++i)
    rows.push_back(host.RowSelected(i) ? nullptr : &RowInfo(host, i));
  return host.Result().Keep.Pick(rows);
}

bool RefuseKeepFolder(ActionHost& host, const std::string& path) {
  // The folders above the file as they are now: a keep folder reached through a link or a
  // bind mount made since the search is still one.
  if (!host.Result().Keep.InKeepFolderNow(path)) return false;
  ShowError(host, path + "\nis in a folder whose files are always kept, and was left as it is");
  return true;
}

void UpdateEntry(ActionHost& host, int row, int kind, const std::string& newPath,
                 const std::string& target, const FileRecord& standsFor) {
  FileRecord& f = RowInfo(host, row);
  f.SetKind(kind);
  f.SetPath(newPath);
  f.SetTarget(target);
  // FileOf reads these four fields, so a later step on this row journals the new file's identity.
  f.Id = standsFor.Id;
  f.Size = standsFor.Size;
  f.MTime = standsFor.MTime;
  f.CTime = standsFor.CTime;
  host.SetRowImage(row, kind);
  host.SetRowCaption(row, newPath);
}

void Epilogue(ActionHost& host) {
  if (host.AutoAdvance())
    host.NextGroup();
  else
    host.Refresh();
}

}  // namespace tspot::actions
