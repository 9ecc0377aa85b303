#pragma once
// One catalogue entry: the scanned path and what the search learned about the file whose
// contents count for it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace tspot::engine {

enum Kind : int { kPlain = 0, kShortcut = 1, kSymlink = 2, kHardLink = 3 };

class FINFO {
 public:
  FINFO() = default;
  explicit FINFO(std::string path) : path_(std::move(path)) {}
  FINFO(const FINFO& other);
  FINFO& operator=(const FINFO& other);
  FINFO(FINFO&&) noexcept = default;
  FINFO& operator=(FINFO&&) noexcept = default;

  // The catalogue string: the full path as the scan built it (bytes, never re-encoded).
  const std::string& Path() const { return path_; }
  // Renames the entry (after an action replaced the file); Target keeps its own value.
  void SetPath(std::string path);

  // The file whose contents count: the entry's own path for a plain file, the resolved target
  // of a shortcut or link, or another name of a hard-linked file. Empty when unresolved.
  // Stored only when it differs from Path, so plain files cost no second copy of the path.
  const std::string& Target() const { return target_ ? *target_ : path_; }
  void SetTarget(std::string target);

  int64_t Size = -1;  // bytes of Target; -1 when it could not be found
  int Kind = kPlain;  // also the row image of the equal-files list
  // Identity, modification and change time of Target when the scan looked at it. Id is
  // invalid when Target could not be stat'ed. Used to join entries that stand for one file
  // without a read and to notice files that changed after the search: the change time moves
  // with any edit, even one that puts the modification time back.
  platform::FileId Id;
  int64_t MTime = 0;
  int64_t CTime = 0;

 private:
  std::string path_;
  // Null while Target is the entry's own path: one pointer instead of a second string keeps
  // the record small for the millions of plain files of a large search.
  std::unique_ptr<std::string> target_;
};

}  // namespace tspot::engine
