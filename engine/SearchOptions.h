#pragma once
// The search settings as plain values: what the console report parses from its command line,
// what the window reads from its controls when a search starts, and what tests set.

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
  // Which file of a group is kept: the reclaimable figure counts by it, and the result keeps
  // it for the pre-selection and the actions.
  KeepPolicy Keep;
};

}  // namespace tspot::engine
