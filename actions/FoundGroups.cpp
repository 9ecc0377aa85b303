/*
 * Keeps a copy of a search's groups and rebuilds the result's groups from it, less the files that
 * are gone. The copy must be taken before the first Regroup, which drops entries from the result
 * itself. Each Regroup starts from the copy again, so a file no longer in the gone set returns to
 * its group.
 */
#include "actions/FoundGroups.h"

#include <algorithm>

#include "engine/Reclaimable.h"

namespace tspot::actions {

FoundGroups FoundGroups::Of(const engine::SearchResult& eng) {
  FoundGroups f;
  if (eng.GroupOf.size() != eng.FileRecords.size()) return f;
  f.entries = eng.GroupEntries;
  f.start = eng.GroupStart;
  f.groupOf = eng.GroupOf;
  f.byDigest = eng.GroupByDigest;
  return f;
}

std::vector<int> FoundGroups::Remaining(size_t g, const std::unordered_set<int>& gone) const {
  const size_t begin = static_cast<size_t>(start[g]);
  // The last group has no next start: with starts 0 and 3 and five entries, group 1 runs from 3 up
  // to 5.
  const size_t end = g + 1 < start.size() ? static_cast<size_t>(start[g + 1]) : entries.size();
  std::vector<int> out;
  for (size_t i = begin; i < end; ++i)
    if (!gone.count(entries[i])) out.push_back(entries[i]);
  return out;
}

void Regroup(engine::SearchResult& eng, const FoundGroups& found,
             const std::unordered_set<int>& gone) {
  if (found.Empty() || eng.GroupOf.size() != eng.FileRecords.size()) return;
  eng.GroupEntries.clear();
  eng.GroupStart.clear();
  eng.GroupByDigest.clear();
  // Entries that end up in no group below keep -1.
  std::fill(eng.GroupOf.begin(), eng.GroupOf.end(), -1);
  eng.GroupsRecorded = 0;
  eng.FilesInGroups = 0;
  eng.FirstFilesBytes = 0;
  eng.FurtherFilesBytes = 0;
  eng.DigestGroupCount = 0;
  for (size_t g = 0; g < found.Count(); ++g) {
    const std::vector<int> left = found.Remaining(g, gone);
    if (left.size() < 2) continue;
    // Rows are numbered anew: if group 0 is left out, found group 1 becomes row 0, so g must not
    // index the result.
    const int row = static_cast<int>(eng.GroupStart.size());
    eng.GroupStart.push_back(static_cast<int>(eng.GroupEntries.size()));
    for (int e : left) {
      eng.GroupEntries.push_back(e);
      eng.GroupOf[static_cast<size_t>(e)] = row;
    }
    const bool digest = g < found.byDigest.size() && found.byDigest[g];
    eng.GroupByDigest.push_back(digest ? 1 : 0);
    eng.DigestGroupCount += digest ? 1 : 0;
    const int64_t size = eng.FileRecords[static_cast<size_t>(left.front())].Size;
    ++eng.GroupsRecorded;
    eng.FilesInGroups += static_cast<int>(left.size());
    eng.FirstFilesBytes += size;
    // Three files of 100 bytes add 100 above and 200 here.
    eng.FurtherFilesBytes += size * static_cast<int64_t>(left.size() - 1);
  }
  eng.ReclaimableBytes = engine::Reclaimable(eng);
}

}  // namespace tspot::actions
