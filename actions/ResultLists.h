#pragma once
// The two result lists without a window: one row per group of a search's result, and the rows
// of the group listed last with their selection. Selecting a group row lists it through the
// engine, sorts its rows by path and pre-selects the likely copies, as the window does. The
// console batch and the tests use it.

#include <string>
#include <vector>

#include "engine/Catalogue.h"
#include "engine/CompareOptions.h"
#include "engine/SearchResult.h"

namespace tspot::actions {

class ResultLists {
 public:
  explicit ResultLists(engine::SearchResult& result) : result_(result) {}

  // How groups are listed: the search's "Same name" and "Compare first", and whether groups
  // are taken as the search found them (see engine::ListGroup).
  engine::CompareOptions compare;
  bool listAsFound = false;

  // The anchor (catalogue index of the first file) of each group row, in row order.
  std::vector<int> groups;
  int selectedGroup = -1;
  std::vector<int> equalFiles;      // catalogue indexes, in row order
  std::vector<bool> equalSelected;  // row order
  // The last listing found nothing from its anchor to the end of the catalogue.
  bool nothingFound = false;

  // One row per group of the result, in the order found; no row selected, no file listed.
  void ShowGroups();
  int GroupCount() const { return static_cast<int>(groups.size()); }
  // Selects the row and lists its group, as clicking it in the window does.
  void SelectGroup(int row);

 private:
  engine::SearchResult& result_;
};

// Sorts catalogue entries by path ignoring case (ties in byte order), as the window's
// equal-files list sorts its rows by default.
void SortByPath(const engine::Catalogue& list, std::vector<int>& entries);

}  // namespace tspot::actions
