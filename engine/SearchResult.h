#pragma once
// What one search found: the catalogue, the counters, the groups with their entries, the paths
// that could not be read, and whether it was cancelled. Search() makes one; the window and the
// console keep it while its groups are shown and acted on, and the actions update its records.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Catalogue.h"
#include "engine/FileRecord.h"
#include "engine/KeepPolicy.h"

namespace tspot::engine {

struct SearchResult {
  // The catalogue, in scan order until a completed scan sorts it with Compare. The index of
  // an entry is the number by which the groups refer to it.
  Catalogue FileRecords;

  int TotalEntries = 0;           // entries in FileRecords
  int GroupsRecorded = 0;         // groups recorded by the group finder
  int FilesInGroups = 0;          // files in those groups, first files included
  int64_t FirstFilesBytes = 0;    // sum of Size over the first file of each group
  int64_t FurtherFilesBytes = 0;  // sum of Size over every further member
  // What removing the further members would free (Reclaimable.h): hard links of the kept
  // file, second names and files under keep folders count for nothing.
  int64_t ReclaimableBytes = 0;

  // The search was cancelled: a cancelled scan leaves the catalogue unsorted and ungrouped, a
  // cancelled comparison keeps the groups found until then.
  bool Cancelled = false;

  // For each catalogue entry, the group row (0-based, in order found) the finder put it in,
  // or -1. Filled by the group finder; lets a listing reuse what the search proved.
  std::vector<int> GroupOf;
  // For each catalogue entry, what the group finder learned of its bytes: entries with the same
  // value >= 0 hold equal bytes over the compared range; -1 cannot be compared (missing,
  // unreadable, shorter than the range) or left out of every group ("only across folders");
  // -2 unknown (not examined, or its file had changed
  // since the scan). Filled with GroupOf and trusted only while GroupOf covers the catalogue.
  std::vector<int> ClassOf;
  // The entries of each group row, in the order found: GroupEntries[GroupStart[row]] up to
  // the next row's start (the last row's end is GroupEntries.size()), the anchor first, then
  // the members in catalogue order. Filled with GroupOf, so a listing reads a group's members
  // without going over the rest of its size run.
  std::vector<int> GroupEntries;
  std::vector<int> GroupStart;
  // Entries the group finder could not settle (their file had changed since the scan) and put
  // in no group, in catalogue order: a listing looks at them again.
  std::vector<int> Unsettled;
  // Bytes from the start over which the groups on display were compared ("Compare first"),
  // or -1 when every group was compared over the whole contents. The group finder sets it
  // from the limit that cut one of its groups; a listing cut by a smaller limit lowers it.
  // A destructive action compares the rest of the files before it acts while this is >= 0.
  int64_t PartialLimit = -1;

  // Groups whose files were found equal by their digests rather than by bytes compared in
  // this search: files unchanged since an earlier search are not read again, their digests
  // come from the contents cache. How many such groups the group finder recorded, and for
  // each group row whether it is one. While DigestGroupCount > 0, a destructive action compares the
  // files in full before it acts.
  int DigestGroupCount = 0;
  std::vector<char> GroupByDigest;
  // The groups were read from a saved result (a report of an earlier search), not found by a
  // search now: claims about files that may have changed since. Every destructive action
  // compares each file in full with the kept file before it acts.
  bool FromSavedResult = false;
  // What the comparison of the last search did: files it opened to read, and files whose
  // digest it took from the contents cache instead.
  int64_t OpenedFileCount = 0;
  int64_t CachedDigestCount = 0;

  // A search with a reference folder (SearchOptions::Reference) records no groups; it finds
  // the entries under the roots whose contents no entry under the reference folder holds
  // (same identity or equal bytes, compared whole). Filled by the group finder.
  bool ReferenceSearch = false;
  std::vector<char> InReference;  // per entry: 1 when its path lies under the reference folder
  std::vector<int> Missing;       // entries with no copy there, in catalogue order
  int RootFileCount = 0;          // entries not under the reference folder
  int64_t MissingBytes = 0;       // Size of the missing entries, once per identity

  // A path the search could not read in full, and the system's text of why: a folder that
  // could not be listed or whose listing stopped part way, a file that could not be compared
  // for a reason other than a change. In the order met. A result with entries here is
  // incomplete and must say so.
  struct PathProblem {
    std::string path;
    std::string text;
  };
  std::vector<PathProblem> Unreadable;

  // Which file of a group is kept (keep folders and the rule): the search's option, changed by
  // the window when the user edits it; read by the listing's pre-selection and every action.
  KeepPolicy Keep;

  // The entries of group row `row` (see GroupEntries).
  std::span<const int> EntriesOfGroup(size_t row) const {
    const size_t begin = static_cast<size_t>(GroupStart[row]);
    const size_t end = row + 1 < GroupStart.size() ? static_cast<size_t>(GroupStart[row + 1])
                                                   : GroupEntries.size();
    return {GroupEntries.data() + begin, end - begin};
  }

  // The entries the search recorded for the group of catalogue entry `anchor`, when the
  // finder's records cover the catalogue and the entry is in a group; else `anchor` alone.
  std::vector<int> RecordedGroupOf(int anchor) const {
    const bool records = GroupOf.size() == FileRecords.size();
    const int g = records ? GroupOf[static_cast<size_t>(anchor)] : -1;
    if (g < 0) return {anchor};
    const std::span<const int> span = EntriesOfGroup(static_cast<size_t>(g));
    return {span.begin(), span.end()};
  }

  // Forgets what the group finder recorded of the groups (the catalogue stays): before a
  // grouping.
  void ClearGroupRecords() {
    GroupOf.clear();
    ClassOf.clear();
    GroupEntries.clear();
    GroupStart.clear();
    Unsettled.clear();
    PartialLimit = -1;
    DigestGroupCount = 0;
    GroupByDigest.clear();
    ReferenceSearch = false;
    InReference.clear();
    Missing.clear();
    RootFileCount = 0;
    MissingBytes = 0;
  }
};

}  // namespace tspot::engine
