#pragma once
// The listing of one group: its entries as they are now, for a list to show. What the search
// proved is reused for files unchanged since the scan; the others are read again.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/CompareOptions.h"
#include "engine/SearchResult.h"

namespace tspot::engine {

struct GroupListing {
  // Entries listed: the anchor first, then its members in catalogue order. Empty when nothing
  // was found from the anchor asked for to the end of the catalogue.
  std::vector<int> entries;
  // One past the last member listed (where a following listing would start), or 0 when
  // nothing was found.
  int next = 0;
  // The result's PartialLimit, lowered when this group was compared over a leading part only
  // ("Compare first" smaller than its size): the caller stores it back.
  int64_t partialLimit = -1;
  // The listing was stopped before it ended (entries then empty).
  bool stopped = false;
};

// Lists the group of `anchor`: the anchor and every later entry of the same Size equal to it,
// leaving out entries the search put in another group. An anchor whose file is gone, or that
// has no equal entry, passes the turn to the next entry. With `asFound`, a group as the search
// found it is taken without looking at its files again (the console lists each group so as
// soon as it is found; every action checks the files before it touches them). Reads only the
// result; large files are compared on the calling thread, which `stop` (when given) stops.
GroupListing ListGroup(const SearchResult& eng, int anchor, const CompareOptions& opts,
                       bool asFound = false, const std::atomic<bool>* stop = nullptr);

// True when the path looks like a copy's: it contains, case-sensitively, " - copia",
// " - copy", "Copia de" or "Copy of". The whole path counts, so the files of a copied folder
// ("Copy of photos/a.jpg") are taken for the copies of those in the original folder.
bool LooksLikeCopy(const std::string& path);

// The rows a listed group starts with selected, for `rows` in display order: only rows whose
// removal frees space, never the kept file nor another name of it (a hard link, a link or
// shortcut to it). By default the rows that look like copies (LooksLikeCopy), or the last such
// row when none does. With keep folders or a keep rule: every such row, and never a row under
// a keep folder.
std::vector<bool> PreSelect(const KeepPolicy& keep, const std::vector<const FileRecord*>& rows);
// The same for catalogue entries `order` in display order, under the result's Keep.
std::vector<bool> PreSelect(const SearchResult& eng, const std::vector<int>& order);

}  // namespace tspot::engine
