#pragma once
// The groups of a search as it found them, kept beside the result while actions and undos
// change the files: the result's groups are made again from them without the files that are
// gone, so that a file put back by an undo returns to its group, a group left with one file
// leaves the result, and the counters and the reclaimable bytes are counted again.

#include <unordered_set>
#include <vector>

#include "engine/SearchResult.h"

namespace tspot::actions {

struct FoundGroups {
  std::vector<int> entries;  // as SearchResult::GroupEntries
  std::vector<int> start;    // as SearchResult::GroupStart
  std::vector<int> groupOf;  // as SearchResult::GroupOf
  std::vector<char> byDigest;

  // A copy of the result's groups (empty when the group finder's records do not cover the
  // catalogue, as after a cancelled scan).
  static FoundGroups Of(const engine::SearchResult& eng);
  bool Empty() const { return start.empty(); }
  size_t Count() const { return start.size(); }
  // The found group `g`'s entries that are not in `gone`, in order.
  std::vector<int> Remaining(size_t g, const std::unordered_set<int>& gone) const;
};

// Makes the result's groups those of `found` less the entries in `gone`, leaving out each
// group with fewer than two entries left, and counts the result's figures again (groups,
// files, bytes, reclaimable bytes, groups matched by digests). Nothing changes when `found`
// is empty.
void Regroup(engine::SearchResult& eng, const FoundGroups& found,
             const std::unordered_set<int>& gone);

}  // namespace tspot::actions
