#pragma once
// "Only across folders": whether a group's files lie under at least two of the roots searched.

#include <span>
#include <string>
#include <vector>

#include "engine/SearchResult.h"

namespace tspot::engine {

class RootSpan {
 public:
  // `roots` as the search was given them (made absolute lexically here; empty ones skipped).
  explicit RootSpan(const std::vector<std::string>& roots);

  // The root that holds `path`: the deepest of them when roots are nested; -1 for none.
  int RootOf(std::string_view path) const;

  // True when the entries hold two files (two identities: the names of one hard-linked file,
  // or a link and the file it stands for, count as one) under two different roots. The entry's
  // own path says where it lies; its identity what file it is.
  bool Spans(const SearchResult& eng, std::span<const int> entries) const;

 private:
  std::vector<std::string> roots_;  // each ending in "/"
};

}  // namespace tspot::engine
