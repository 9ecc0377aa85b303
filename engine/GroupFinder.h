#pragma once
// The group finder (every group of equal files in the sorted catalogue) and the summary line
// of what it found.

#include <cstdint>
#include <string>

#include "engine/CancelFlag.h"
#include "engine/SearchObserver.h"
#include "engine/SearchOptions.h"
#include "engine/SearchResult.h"

namespace tspot::engine {

// Walks the sorted catalogue and records every group of equal files (GroupEntries, GroupStart,
// GroupOf, ClassOf, Unsettled, the counters, PartialLimit, GroupByDigest). Anchors are taken in
// catalogue order among the entries not yet in a group whose own path is an existing file; the
// group of anchor i is i and every later entry of the same Size, not yet in a group, that
// IsEqual(i, j). Runs of equal size are compared on worker threads ahead of the walk with the
// options' "Same name" and "Compare first". The observer is told each group once its run is
// settled. Cancel (`cancel`, or the observer's own when null) is honoured between runs; false
// when it stopped the walk. With the options' UseCache, files unchanged since an earlier search
// are classed by their cached digests without a read (GroupByDigest, DigestGroupCount), and the
// digests of files read whole are written to the cache. With the options' AcrossRoots, a group
// whose files do not span two roots (RootSpan) is not recorded, and its entries are classed -1.
bool FindGroups(SearchResult& eng, const SearchOptions& opts, SearchObserver& observer,
                CancelFlag* cancel = nullptr);

// "%i groups, %i files, " followed by FormatSizePair(FirstFilesBytes, FurtherFilesBytes); then,
// when some group was compared over its first bytes only, " (compared the first N MiB only)"; when
// groups rest on digests from the contents cache (SearchResult::DigestGroupCount), " (N groups
// matched by cached digests only)"; and when paths could not be read, ", N unreadable".
std::string SummaryText(const SearchResult& eng);
// The same with the compared range given (-1: every group compared in full).
std::string SummaryText(const SearchResult& eng, int64_t partialLimit);
// The summary line of a finished search: SummaryText when it found a group or could not read
// some path, else empty.
std::string ResultSummary(const SearchResult& eng);

}  // namespace tspot::engine
