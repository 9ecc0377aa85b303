#pragma once
// Descriptors of folders held open for the comparison, so that it opens each file by its name
// below a held folder instead of by its whole path: the kernel then looks up only the folders
// below that one. On a tree of a million small files, the look-ups of the folders above the
// searched ones were about a tenth of the search's time, and those of the folders between the
// searched ones and the files another tenth.
//
// The searched folders are held from the start; the folders the files lie in, as they are met
// (each opened once, below the deepest searched folder it lies under), up to a share of the
// process's descriptors. A folder renamed or replaced during the search is still the folder
// opened when it was met; what is read there is checked against the scan's identity of each
// file all the same.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/UniqueFd.h"

namespace tspot::engine {

class FolderHandles {
 public:
  // `folders` as the search names them (relative or absolute); those that cannot be opened are
  // left out, and past kMost folders none are held (whole paths are opened instead).
  // `mostFolders`: how many folders of files (InFolder) may be held at most; slots for them
  // are taken from the process's descriptors, half of those free at most, and given back when
  // this is destroyed.
  explicit FolderHandles(const std::vector<std::string>& folders,
                         size_t mostFolders = kMostFileFolders);
  ~FolderHandles();
  FolderHandles(const FolderHandles&) = delete;
  FolderHandles& operator=(const FolderHandles&) = delete;

  // The deepest held folder that `path` (absolute, as the catalogue keeps it) lies under, and
  // the offset in `path` of its name below it; {AT_FDCWD, 0} when it lies under none.
  struct Below {
    int folder;
    uint32_t offset;
  };
  Below Find(std::string_view path) const;
  // The same for a file `path` whose folder is `folder` (a prefix of `path` ending in '/'; the
  // catalogue's one copy of that folder's path, whose address names the folder): the file's
  // own folder, held from its first file on, and the offset of the file's name. Falls back to
  // Find when the folder cannot be opened or no more folders may be held. Thread-safe.
  Below InFolder(std::string_view path, std::string_view folder);

  static constexpr size_t kMost = 16;
  // 16Ki folders of files: those of a million-file home folder; a kernel file object each
  // (about a quarter of a KiB) while the comparison runs.
  static constexpr size_t kMostFileFolders = 16384;

 private:
  struct Held {
    std::string prefix;  // absolute, ending in '/'
    platform::UniqueFd fd;
  };
  std::vector<Held> held_;  // the deepest first

  std::mutex mutex_;  // guards the members below
  // Folders of files met while slots were left, by the address of their path in the
  // catalogue: a descriptor, or -1 when the folder could not be opened.
  std::unordered_map<const char*, int> fileFolders_;
  std::vector<platform::UniqueFd> fileFolderFds_;
  size_t slots_ = 0;  // taken from the process's descriptors
};

}  // namespace tspot::engine
