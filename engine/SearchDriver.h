#pragma once
// The search driver: reset, mask history, scan of the roots, sort, group finder.

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SearchHost.h"

namespace tspot::engine {

// Runs one whole search with the host's current settings: the reset, then each of the host's
// roots in order (an empty one is skipped; no root at all finds nothing). Whether to search at
// all is the caller's: the window does nothing for an empty directory text. A cancelled scan
// keeps its entries unsorted and skips the group finder.
void SearchActionExecute(TEngine& eng, SearchHost& host);

// Asks the running loop to stop at its next poll.
inline void CancelAction1Execute(TEngine& eng) {
  eng.bCancel = true;
}

// Empties the catalogue, the counters and both result lists (run when the directory text is
// edited by the user, and at the start of each search).
void DirectoryChange(TEngine& eng, SearchHost& host);

// Moves `text` to the top of a drop-down history: removes its first equal item (ignoring
// case), trims the list to 19 items, and inserts it first. At most 20 items, most recent first.
void UpdateHistory(std::vector<std::string>& items, const std::string& text);

// Writes the "Current" field and stores its integer value (0 when empty) in nCurrent.
void WriteCurrent(TEngine& eng, SearchHost& host, const std::string& text);

// The catalogue order: by Size (signed, so -1 first), then by Target bytes (empty first).
int Compare(const FINFO& a, const FINFO& b);

// Sorts the catalogue with Compare (stable: equal entries keep scan order).
void SortCatalogue(TEngine& eng);

}  // namespace tspot::engine
