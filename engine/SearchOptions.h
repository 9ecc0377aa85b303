#pragma once
// The search settings as plain values: what the console report parses from its command line,
// what the window reads from its controls when a search starts, and what tests set.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/KeepPolicy.h"

namespace tspot::engine {

struct SearchOptions {
  std::vector<std::string> Roots;  // the folders to search, in order; each one path
  std::string MaskPatterns;        // empty means "*.*"
  bool SubDirectories = true;
  bool LeaveLinksUnexamined = false;
  bool IgnoreLinks = false;
  bool IncludeEmpty = false;
  bool SameName = false;
  std::string CompareFirstMib;  // mebibytes to compare; empty, non-numeric or <= 0 means all
  bool UseCache = false;        // digests of unchanged files from the contents cache
  // Files and folders whose names begin with "." are searched too (by default they are left
  // out, as a home folder's settings and caches are).
  bool IncludeHidden = false;
  // Files smaller than MinSize or larger than MaxSize (bytes; -1: no bound) are not catalogued,
  // so never read or grouped. Empty files follow IncludeEmpty alone.
  int64_t MinSize = -1;
  int64_t MaxSize = -1;
  // Folders the walk does not enter (FolderExclusion.h): a pattern without "/" matches a
  // folder's name at any depth, one with "/" its whole path.
  std::vector<std::string> ExcludeFolders;
  // A group is kept only when its files lie under at least two of the roots (RootSpan.h).
  bool AcrossRoots = false;
  // A reference folder (one path; empty: none). When set, the search walks it first, with the
  // same options, and instead of groups finds the files under Roots whose contents no file
  // under it holds (SearchResult::Missing). Files under it are never listed, also where it
  // lies inside a root; files are compared whole, whatever "Compare first" says.
  std::string Reference;
  // Which file of a group is kept: the reclaimable figure counts by it, and the result keeps
  // it for the pre-selection and the actions.
  KeepPolicy Keep;
};

}  // namespace tspot::engine
