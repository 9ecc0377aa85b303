#pragma once
// One whole search: the options in, the result out. The walk of the roots, the sort, and the
// group finder, with the observer told of progress and of each group as it is found.

#include "engine/SearchObserver.h"
#include "engine/SearchOptions.h"
#include "engine/SearchResult.h"

namespace tspot::engine {

// Searches the roots of `opts` in order (an empty one is skipped; no root at all finds
// nothing; a relative one is taken from the working folder). A cancelled scan keeps its
// entries unsorted and is not grouped; a cancelled comparison keeps the groups found so far.
// Runs on the calling thread, with listing and comparing threads of its own that have all
// ended when it returns; the observer is called on the calling thread only.
SearchResult Search(const SearchOptions& opts, SearchObserver& observer);

// The catalogue order: by Size (signed, so -1 first), then by Target bytes (empty first).
int Compare(const FileRecord& a, const FileRecord& b);

// Sorts the catalogue with Compare (stable: equal entries keep scan order).
void SortCatalogue(SearchResult& eng);

}  // namespace tspot::engine
