#pragma once
// The group finder (every group of equal files, as rows of the group list) and the group
// listing (the members of one group, as rows of the equal-files list).

#include "engine/Engine.h"
#include "engine/SearchHost.h"

namespace tspot::engine {

// Walks the sorted catalogue and records every group of equal files: one group row each,
// the counters, and the summary line.
void FindAllActionExecute(TEngine& eng, SearchHost& host);

// Lists the group whose first file is at nCurrent into the equal-files list, sorts it,
// pre-selects the likely copies and hands the current file to the preview.
void NexActionExecute(TEngine& eng, SearchHost& host);

// Selecting a group row: nCurrent = caption - 1, then the listing.
void ListGroup(TEngine& eng, SearchHost& host, int caption);

// Appends the row of catalogue entry `index` to the equal-files list.
void AddFile(TEngine& eng, SearchHost& host, int index);

}  // namespace tspot::engine
