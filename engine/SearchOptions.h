#pragma once
// The search settings as plain values: what the console report parses from its command line
// and what test hosts answer. The window reads the same settings live from its controls.

#include <string>
#include <vector>

namespace tspot::engine {

struct SearchOptions {
  std::vector<std::string> Roots;  // the folders to search, in order; each one path
  std::string MaskEdit;            // empty means "*.*"
  bool SubDirectories = true;
  bool DoNotCheck = false;
  bool IgnoreLinks = false;
  bool IncludeEmpty = false;
  bool SameName = false;
  std::string Mb;         // mebibytes to compare; empty, non-numeric or <= 0 means all
  bool UseCache = false;  // digests of unchanged files from the contents cache
};

}  // namespace tspot::engine
