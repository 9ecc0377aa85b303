#pragma once
// Which file of a group is kept: folders whose files are always kept (a backup, an archive),
// then a rule among the group's real files. The listing's pre-selection, the single actions
// and the batch all ask it, so the window and the console keep the same file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Finfo.h"

namespace tspot::engine {

enum class KeepRule : int {
  First = 0,         // the first real file in the list's order
  Oldest = 1,        // the earliest modification time
  Newest = 2,        // the latest modification time
  ShortestPath = 3,  // the shortest path (in bytes)
  LongestPath = 4,   // the longest path
};

// "first", "oldest", "newest", "shortest-path", "longest-path"; false for anything else.
bool ParseKeepRule(std::string_view text, KeepRule& rule);
const char* KeepRuleName(KeepRule rule);

// The keep folders named by `text`, several separated by ";" as in the directory field (a
// folder name holding ";" cannot be named there): empty pieces are dropped, and each folder is
// made absolute lexically, as the search's roots are, so that it compares with the catalogue's
// paths.
std::vector<std::string> KeepFoldersFromText(const std::string& text);

struct KeepPolicy {
  // Absolute folders, as the user named them (a trailing "/" or none); a file at any depth
  // below one of them is never deleted, linked away or shared onto something else.
  std::vector<std::string> keepFolders;
  KeepRule rule = KeepRule::First;

  // True when `path` lies below one of the keep folders (compared by whole path components,
  // so "/backup" does not hold "/backup2/x").
  bool InKeepFolder(std::string_view path) const;

  // The kept file among `rows` (records in the list's display order; null entries are passed
  // over): a real file (plain or hard-linked name) under a keep folder when there is one, else
  // any real file, chosen by the rule; ties go to the earlier row. -1 when no row is a real
  // file.
  int Pick(const std::vector<const FINFO*>& rows) const;

  // True when the policy leaves the program's own pre-selection as it is (no keep folders,
  // the first file kept).
  bool IsDefault() const { return keepFolders.empty() && rule == KeepRule::First; }
};

}  // namespace tspot::engine
