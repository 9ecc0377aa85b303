#pragma once
// One catalogue entry: where the scan found it and what the search learned about the file
// whose contents count for it.
//
// The record is kept small (48 bytes) for the millions of entries of a large search: its path
// is not stored whole. An entry the scan made points into the catalogue's name store (a short
// way back to its folder's path, kept once per folder, its own name and, when it differs, its
// Target); the kind rides in the low bits of that pointer. Such an entry is valid as long as its
// catalogue holds its names (until the catalogue is cleared). An entry made from a path, a copy, or
// one renamed or re-targeted afterwards owns its strings instead, so a copy taken from the
// catalogue stays valid after the catalogue is gone.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/FileSystem.h"

namespace tspot::engine {

enum Kind : int { kPlain = 0, kShortcut = 1, kSymlink = 2, kHardLink = 3 };

class Catalogue;

class FileRecord {
 public:
  FileRecord() = default;
  explicit FileRecord(std::string path);
  FileRecord(const FileRecord& other);
  FileRecord& operator=(const FileRecord& other);
  FileRecord(FileRecord&& other) noexcept;
  FileRecord& operator=(FileRecord&& other) noexcept;
  ~FileRecord() { Release(); }

  // The full path as the scan built it (bytes, never re-encoded). Built on each call.
  std::string Path() const;
  // Renames the entry (after an action replaced the file); Target keeps its own value.
  void SetPath(std::string path);

  // The file whose contents count: the entry's own path for a plain file, the resolved target
  // of a shortcut or link, or another name of a hard-linked file. Empty when unresolved.
  std::string Target() const;
  // True when Target is not the entry's own path (stored apart from it).
  bool HasOwnTarget() const;
  // Target as at most two pieces to be joined (a folder and a name), without copying; valid
  // while the entry is not changed.
  std::pair<std::string_view, std::string_view> TargetPieces() const;
  void SetTarget(std::string target);

  int Kind() const { return static_cast<int>(loc_ & kKindMask); }  // also the row image
  void SetKind(int kind) {
    loc_ = (loc_ & ~kKindMask) | (static_cast<uintptr_t>(kind) & kKindMask);
  }

  int64_t Size = -1;  // bytes of Target; -1 when it could not be found
  // Identity, modification and change time of Target when the scan looked at it. Id is
  // invalid when Target could not be stat'ed. Used to join entries that stand for one file
  // without a read and to notice files that changed after the search: the change time moves
  // with any edit, even one that puts the modification time back.
  platform::FileId Id;
  int64_t MTime = 0;
  int64_t CTime = 0;

 private:
  friend class Catalogue;

  // The names of an entry in the catalogue's store, 8-byte aligned: how far back in the same
  // block of the store its folder's mark lies (a pointer to the folder's path, ending in "/",
  // kept once per folder), in 8-byte steps, shifted left once, with the low bit set when the
  // entry has a Target of its own; then its name, NUL-terminated, and that Target,
  // NUL-terminated. Four bytes of head instead of a whole pointer per file.
  struct Stored {
    uint32_t back;
    char name[4];  // at least; the name (and the Target) run past it

    const std::string& folder() const {
      const char* mark = reinterpret_cast<const char*>(this) - size_t{back >> 1} * 8;
      const std::string* path;
      std::memcpy(&path, mark, sizeof path);
      return *path;
    }
    bool hasTarget() const { return back & 1; }
    const char* target() const {
      return hasTarget() ? name + std::char_traits<char>::length(name) + 1 : nullptr;
    }
  };
  // The strings of an entry that owns them.
  struct Owned {
    std::string path;
    std::string target;
    bool hasTarget = false;
  };

  static constexpr uintptr_t kKindMask = 3;
  static constexpr uintptr_t kOwnedBit = 4;
  static constexpr uintptr_t kPtrMask = ~uintptr_t{7};

  Stored* stored() const {
    return (loc_ & kOwnedBit) ? nullptr : reinterpret_cast<Stored*>(loc_ & kPtrMask);
  }
  Owned* owned() const {
    return (loc_ & kOwnedBit) ? reinterpret_cast<Owned*>(loc_ & kPtrMask) : nullptr;
  }
  // A copy of the entry's names that the caller owns.
  Owned* CopyNames() const;
  // Makes the entry own its strings (a copy of what it points to), and returns them.
  Owned& Own();
  void Release();

  // Pointer to Stored or Owned (null: no path yet), the owned bit, and the kind.
  uintptr_t loc_ = 0;
};

static_assert(sizeof(FileRecord) <= 48, "a catalogue record stays small");

}  // namespace tspot::engine
