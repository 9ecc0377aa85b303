#pragma once
// A search with a reference folder: which files under the roots have no copy under it. The
// group finder settles the runs of equal size with these pieces instead of making groups:
//
//   size run ──no reference entry──> its root entries missing, never read
//            ──no root entry───────> nothing to do
//            ──both────────────────> classified (ContentClassifier), then on the worker:
//                 root entry present when a reference entry is the same file (identity) or
//                 holds equal bytes; a class resting on cached digests is proven by
//                 comparing the bytes of the two files first

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ContentClassifier.h"
#include "engine/SearchResult.h"

namespace tspot::engine {

// The reference folder as the search's paths name it (made absolute lexically; a path lies
// under it when it starts with it and a "/").
class ReferenceFolder {
 public:
  explicit ReferenceFolder(const std::string& folder);
  bool Holds(std::string_view path) const;

 private:
  std::string dir_;  // ending in "/"
};

// Starts the records of a search with a reference folder: InReference, RootFileCount, and an
// empty Missing.
void MarkReference(SearchResult& eng, const std::string& reference);

// For one classified run (on a worker thread): 1 for each item that is a reference entry or a
// root entry with a copy under the reference folder, 0 for a root entry without one. A root
// item that does not exist any more, or could not be read, is given 1: it is not listed
// (the second kind is in Unreadable). `inReference` is indexed by catalogue index. Byte
// comparisons stop when `stop` is set.
std::vector<char> PresentItems(const Run& run, const std::vector<ItemOutcome>& out,
                               const std::vector<char>& inReference, const std::atomic<bool>* stop);

// Ends the records: Missing in catalogue order and MissingBytes.
void FinishMissing(SearchResult& eng);

// The summary of a search with a reference folder, `roots` and `reference` being the folders
// as they are to be shown: "2 of 4 files under ROOT have no copy under REF, 12.3 MiB"; when
// none is missing and the result is complete, "Every file under ROOT has a copy under REF
// (4 files searched)"; "No file under ROOT to look for under REF" when there is none;
// then ", N unreadable" when paths could not be read.
std::string MissingSummaryText(const SearchResult& eng, std::string_view roots,
                               std::string_view reference);

// True when the result proves that every file under the roots has a copy under the reference
// folder: none is missing, nothing was unreadable and the search ran to its end.
bool ContainedInReference(const SearchResult& eng);

}  // namespace tspot::engine
