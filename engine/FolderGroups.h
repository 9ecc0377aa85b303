#pragma once
// Duplicate folders, worked out from a finished search's result without reading a file again:
// groups of folders whose whole trees are equal (the same relative names, each file with
// equal contents), and folders whose files all have copies in another folder's tree laid out
// otherwise ("contained in").
//
// A folder's tree is what the search catalogued under it: files the options left out (mask,
// hidden names, size bounds, links not examined, excluded folders) count as absent. Empty
// folders count only with empty files included (SearchOptions::IncludeEmpty: the folders of the
// trees are then listed again for the folders the catalogue does not know); otherwise a folder
// holding no catalogued file anywhere in its tree is no part of its parent's tree.
// A file's contents are its group's (SearchResult::GroupOf); a file in no group has contents
// of its own. A symbolic link or a shortcut never equals a plain file. A folder under which a
// path could not be read is equal to no other.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/SearchOptions.h"
#include "engine/SearchResult.h"

namespace tspot::engine {

// Folders whose trees are equal. Only topmost groups are kept: a group whose folders are
// exactly the same-named subfolders of the folders of one equal group says nothing new.
struct FolderGroup {
  std::vector<std::string> folders;  // paths ending in "/", in byte order
  int64_t files = 0;                 // catalogued files in each folder's tree
  int64_t bytes = 0;                 // their sizes added up (one folder's tree)
};

// A folder each of whose files has a copy somewhere in the tree of `in` (neither above nor
// below it), with another layout: it is in no equal group. Only the topmost such folders.
struct ContainedFolder {
  std::string folder;  // ending in "/"
  std::string in;      // ending in "/"
  int64_t files = 0;
  int64_t bytes = 0;
};

struct FolderGroups {
  // Largest trees first (bytes, then files), then by the first folder's path.
  std::vector<FolderGroup> groups;
  std::vector<ContainedFolder> contained;
  // False when the result cannot tell (a cancelled search, or groups not recorded for the
  // whole catalogue): nothing is listed then.
  bool complete = true;
  // The look for "contained in" has a bound on its work (a few look-ups per catalogued file);
  // true when it stopped there, so that folders may be missing from `contained`.
  bool containedCut = false;
};

// The duplicate folders of `eng`, found with `opts` (its roots bound the trees: no folder
// above a root is looked at; IncludeEmpty says whether empty folders count).
FolderGroups FindFolderGroups(const SearchResult& eng, const SearchOptions& opts);

// "3 groups of equal folders, 120 files, 1.2 GiB + 2.4 GiB = 3.6 GiB" style line: groups,
// files in all their folders, the first folder's tree against the further folders' trees.
std::string FolderSummaryText(const FolderGroups& found);

}  // namespace tspot::engine
