#pragma once
// The files marked across every group of a search's result, for one act on all of them. A
// mark is a catalogue entry; the rules (all but the kept file, under a folder, matching a
// pattern, invert) go over every group the result recorded, listed or not. The counts say how
// many files are marked and what deleting them would free: a name of a file that an unmarked
// name of its group keeps (a hard link of the kept file, a link to it) frees nothing. The
// window and the console can both hold one.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/SearchResult.h"

namespace tspot::actions {

class Marks {
 public:
  struct Counts {
    int files = 0;
    int64_t bytes = 0;  // freed by deleting the marked files of groups that keep a file
  };

  bool IsMarked(int entry) const { return marked_.count(entry) > 0; }
  bool Empty() const { return marked_.empty(); }
  int Size() const { return static_cast<int>(marked_.size()); }
  // Marks or unmarks one entry.
  void Set(int entry, bool marked);
  void Toggle(int entry) { Set(entry, !IsMarked(entry)); }
  void Clear() { marked_.clear(); }
  // Drops the marks of entries that are no longer files of the result (gone after an action).
  void Drop(const std::unordered_set<int>& entries);
  // The marked entries in catalogue order.
  std::vector<int> Entries() const;

  // Per group: the file the keep folders and rule keep stays unmarked, and so does every
  // name of it (a hard link, a link or shortcut to it) and every file under a keep folder;
  // every other file is marked. Marks outside the groups stay.
  void MarkAllButKept(const engine::SearchResult& eng);
  // Marks every file of a group that lies below `folder` (whole path components). Returns the
  // number of files newly marked.
  int MarkUnder(const engine::SearchResult& eng, const std::string& folder);
  // Marks every file of a group whose path matches `pattern`: a wildcard ("*", "?") against the
  // whole path or its last component when it holds one, else the text anywhere in the path.
  // Returns the number of files newly marked.
  int MarkMatching(const engine::SearchResult& eng, const std::string& pattern);
  // Within each group every file's mark is turned over, except where that would leave no real
  // file of the group unmarked (nothing would be kept): such groups stay as they were.
  // Returns the anchors (first entries) of the groups left so.
  std::vector<int> Invert(const engine::SearchResult& eng);

  Counts Count(const engine::SearchResult& eng) const;

  // True when `pattern` matches `path` as MarkMatching takes it.
  static bool Matches(const std::string& pattern, const std::string& path);

 private:
  std::unordered_set<int> marked_;
};

}  // namespace tspot::actions
