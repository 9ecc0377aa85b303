#pragma once
// Which file of a group is kept: folders whose files are always kept (a backup, an archive),
// then a rule among the group's real files. The listing's pre-selection, the single actions
// and the batch all ask it, so the window and the console keep the same file.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/FileRecord.h"
#include "platform/FileSystem.h"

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

// The keep folders as the kernel names them: their identities (following links), and what is
// known of the folders above the files asked about. A folder is a keep folder when its
// identity is one of them, whatever path reaches it: through a symbolic link, or through a
// bind mount (a bind-mounted view of a folder is that folder, same device and inode).
// Thread-safe; shared by the copies of a KeepPolicy.
class KeepFolderIds {
 public:
  explicit KeepFolderIds(std::unordered_set<platform::FileId, platform::FileIdHash> ids)
      : ids_(std::move(ids)) {}

  // True when a folder above `path` (a file's path, absolute) is a keep folder. Each folder is
  // looked at once (stat, following links) and remembered: the catalogue holds each folder's
  // path once, and the files of a folder share the answer. A folder that cannot be looked at
  // counts for what the folders above it say.
  bool Holds(std::string_view path) const;
  // The same, looked at now (no remembered answer): for the proof an action makes.
  bool HoldsNow(std::string_view path) const;

 private:
  bool IsKept(const std::string& folder) const;  // the folder itself, stat now

  const std::unordered_set<platform::FileId, platform::FileIdHash> ids_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<std::string, bool> folders_;  // folder path -> below a keep folder
};

struct KeepPolicy {
  // Absolute folders, as the user named them (a trailing "/" or none); a file at any depth
  // below one of them is never deleted, linked away or shared onto something else.
  std::vector<std::string> keepFolders;
  KeepRule rule = KeepRule::First;
  // The keep folders' identities, set by Resolve (null before: the folders count by their
  // names alone). Copies of the policy share them.
  std::shared_ptr<const KeepFolderIds> ids = nullptr;

  // Looks every keep folder up and records its identity. Empty on success; else a message
  // naming the first folder that does not exist, is not a folder or cannot be looked at: such
  // a policy must not be used for a search or an action (a keep folder silently ignored would
  // protect nothing). `ids` is left as it was on failure.
  std::string Resolve();

  // True when `path` lies below one of the keep folders: by name (compared by whole path
  // components, so "/backup" does not hold "/backup2/x"), or, once resolved, by identity of
  // any folder above it (a path through a link or a bind mount of a keep folder).
  bool InKeepFolder(std::string_view path) const;
  // As InKeepFolder, with the folders above `path` looked at now rather than remembered.
  bool InKeepFolderNow(std::string_view path) const;

  // The kept file among `rows` (records in the list's display order; null entries are passed
  // over): a real file (plain or hard-linked name) under a keep folder when there is one, else
  // any real file, chosen by the rule; ties go to the earlier row. -1 when no row is a real
  // file.
  int Pick(const std::vector<const FileRecord*>& rows) const;

  // True when the policy leaves the program's own pre-selection as it is (no keep folders,
  // the first file kept).
  bool IsDefault() const { return keepFolders.empty() && rule == KeepRule::First; }

 private:
  bool InKeepFolderByName(std::string_view path) const;
};

}  // namespace tspot::engine
