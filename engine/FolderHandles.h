#pragma once
// Descriptors of the searched folders, held open for the comparison, so that it opens each file
// by its name below a searched folder instead of by its whole path: the kernel then looks up
// only the folders below that one. On a tree of a million small files, the look-ups of the
// folders above the searched ones were about a tenth of the search's time.
//
// A folder renamed or replaced during the search is still the folder opened at its start; what
// is read there is checked against the scan's identity of each file all the same.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UniqueFd.h"

namespace tspot::engine {

class FolderHandles {
 public:
  // `folders` as the search names them (relative or absolute); those that cannot be opened are
  // left out, and past kMost folders none are held (whole paths are opened instead).
  explicit FolderHandles(const std::vector<std::string>& folders);

  // The deepest held folder that `path` (absolute, as the catalogue keeps it) lies under, and
  // the offset in `path` of its name below it; {AT_FDCWD, 0} when it lies under none.
  struct Below {
    int folder;
    uint32_t offset;
  };
  Below Find(std::string_view path) const;

  static constexpr size_t kMost = 16;

 private:
  struct Held {
    std::string prefix;  // absolute, ending in '/'
    platform::UniqueFd fd;
  };
  std::vector<Held> held_;  // the deepest first
};

}  // namespace tspot::engine
