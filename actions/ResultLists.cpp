/*
 * Fills the group rows and the rows of one listed group from a search result. ShowGroups has to
 * run first: it sets the anchors from which SelectGroup lists, sorts and pre-selects.
 */
#include "actions/ResultLists.h"

#include <algorithm>
#include <utility>

#include "engine/GroupListing.h"
#include "platform/CaseFold.h"

namespace tspot::actions {

void SortByPath(const engine::Catalogue& list, std::vector<int>& entries) {
  std::vector<std::pair<std::string, int>> keyed;
  keyed.reserve(entries.size());
  for (int i : entries)
    keyed.emplace_back(platform::ToUpperUtf8(list[static_cast<size_t>(i)].Path()), i);
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    // Paths equal but for case, such as /a/X and /a/x, fall through to the byte order of the real
    // paths.
    if (a.first != b.first) return a.first < b.first;
    return list[static_cast<size_t>(a.second)].Path() < list[static_cast<size_t>(b.second)].Path();
  });
  for (size_t k = 0; k < keyed.size(); ++k) entries[k] = keyed[k].second;
}

void ResultLists::ShowGroups() {
  groups.clear();
  for (size_t g = 0; g < result_.GroupStart.size(); ++g)
    groups.push_back(result_.EntriesOfGroup(g).front());
  selectedGroup = -1;
  equalFiles.clear();
  equalSelected.clear();
  nothingFound = false;
}

void ResultLists::SelectGroup(int row) {
  // A row out of range leaves the previous listing and selection standing.
  if (row < 0 || row >= GroupCount()) return;
  selectedGroup = row;
  const engine::GroupListing listing =
      engine::ListGroup(result_, groups[static_cast<size_t>(row)], compare, listAsFound);
  result_.PartialLimit = listing.partialLimit;
  nothingFound = listing.entries.empty();
  equalFiles = listing.entries;
  SortByPath(result_.FileRecords, equalFiles);
  // Runs after the sort, because the flags are matched to `equalFiles` by position.
  equalSelected = engine::PreSelect(result_, equalFiles);
}

}  // namespace tspot::actions
