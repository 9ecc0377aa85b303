#pragma once
// The space that removing the copies of the groups found would actually free, beside the
// summary line (which adds up every file's size). A name that is a hard link of the kept file
// frees nothing, and neither does a second name of any one file; links and shortcuts are
// not copies of their own; files under a keep folder are never touched. The window and the
// console report both show this one figure.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/SearchResult.h"

namespace tspot::engine {

// Bytes freed by removing every copy of one group but the kept file (SearchResult::Keep): `size`
// for each file (identity) among the group's real files other than the kept file's and other
// than those with a name under a keep folder. `entries` are catalogue indexes, in catalogue
// order.
int64_t GroupReclaimable(const SearchResult& eng, std::span<const int> entries, int64_t size);
// The same over records at hand (the window's copies of a group found while the search runs),
// under `keep`. Null records are left out.
int64_t GroupReclaimable(const KeepPolicy& keep, const std::vector<const FileRecord*>& rows,
                         int64_t size);

// The sum over every group the group finder recorded (GroupEntries), under the keep folders
// and rule now in force.
int64_t Reclaimable(const SearchResult& eng);

// "Reclaimable: 1.2 GiB (1,234,567 bytes)"; "Reclaimable: 0 bytes" for none.
std::string ReclaimableText(int64_t bytes);

}  // namespace tspot::engine
