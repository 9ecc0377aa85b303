#pragma once
// The group finder (every group of equal files, as rows of the group list) and the group
// listing (the members of one group, as rows of the equal-files list).

#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "engine/SearchHost.h"

namespace tspot::engine {

// Walks the sorted catalogue and records every group of equal files: one group row each,
// the counters, and the summary line. Anchors are taken in catalogue order among the entries
// not yet in a group whose own path is an existing file; the group of anchor i is i and every
// later entry of the same Size, not yet in a group, that IsEqual(i, j). Runs of equal size are
// compared on worker threads ahead of the walk; "Same name" and "Compare first" are read when
// a run is handed to a worker. Cancel is honoured between runs. Fills GroupOf and ClassOf.
// With the host's UseContentsCache, files unchanged since an earlier search are classed by
// their cached digests without a read (GroupByDigest, nByDigest), and the digests of files
// read whole are written to the cache.
void FindAllActionExecute(TEngine& eng, SearchHost& host);

// Lists the group of the anchor nCurrent into the equal-files list: nCurrent and every later
// entry of the same Size that is equal to it, leaving out entries the search put in another
// group. An anchor whose file is gone, or that has no equal entry, passes the turn to the
// next entry; with none left, "Nothing found". What the search proved is reused for files
// whose identity, size and mtime are still those the scan recorded; others are re-read.
// Sorts the list, pre-selects the likely copies and hands the current file to the preview.
// A listing started while this one waits for events supersedes it.
void NexActionExecute(TEngine& eng, SearchHost& host);

// Selecting a group row: nCurrent = caption - 1, then the listing.
void ListGroup(TEngine& eng, SearchHost& host, int caption);

// Appends the row of catalogue entry `index` to the equal-files list.
void AddFile(TEngine& eng, SearchHost& host, int index);

// "%i groups, %i files, " followed by MyFormat2(nFirst, nSecond); then, when some group was
// compared over its first bytes only, " (compared the first N MiB only)"; when groups rest on
// digests from the contents cache (TEngine::nByDigest), " (N groups matched by cached digests
// only)"; and when paths could not be read, ", N unreadable".
std::string SummaryText(const TEngine& eng);
// The same with the compared range given (-1: every group compared in full).
std::string SummaryText(const TEngine& eng, int64_t partialLimit);

// True when the path looks like a copy's: it contains, case-sensitively, " - copia",
// " - copy", "Copia de" or "Copy of". The whole path counts, so the files of a copied folder
// ("Copy of photos/a.jpg") are taken for the copies of those in the original folder.
bool LooksLikeCopy(const std::string& path);

// The rows a listed group starts with selected, for catalogue entries `order` in display
// order. By default the rows that look like copies (LooksLikeCopy), or the last row when none
// does. With keep folders or a keep rule (TEngine::Keep): every row but the kept file's, and
// never a row under a keep folder.
std::vector<bool> PreSelect(const TEngine& eng, const std::vector<int>& order);

}  // namespace tspot::engine
