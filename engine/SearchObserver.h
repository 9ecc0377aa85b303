#pragma once
// Whoever runs a search watches it through this: progress, each folder as the walk reaches
// it, each group as soon as it is settled, and whether to stop. Every call comes from the
// thread that runs Search(), never from a worker; it may read the result it is handed there
// (that thread is the only one that changes it) but must not keep references into it.

#include <cstddef>
#include <string>

#include "engine/SearchProgress.h"
#include "engine/SearchResult.h"

namespace tspot::engine {

class SearchObserver {
 public:
  virtual ~SearchObserver() = default;

  // The phase and how far it has come: at the start of each phase, then about every 20 ms,
  // and an idle progress when the search ends.
  virtual void Progress(const SearchProgress& progress) { (void)progress; }
  // The walk is about to merge the listing of `dir` (absolute, ending in "/").
  virtual void Folder(const std::string& dir) { (void)dir; }
  // Group `group` (0-based, in order found) is complete: result.EntriesOfGroup(group) holds
  // its anchor and members, and every entry of the same size has been settled (GroupOf,
  // ClassOf, Unsettled), so that a listing of it now sees what it would see after the search.
  virtual void GroupFound(const SearchResult& result, size_t group) {
    (void)result;
    (void)group;
  }
  // Asked between folders, between runs of equal size and while waiting for workers (about
  // every 20 ms): true stops the search as soon as it can.
  virtual bool CancelRequested() { return false; }
};

}  // namespace tspot::engine
