#pragma once
// The directory scanner: walks one root, filters names with the mask, classifies each file
// (plain, shortcut, symbolic link, hard-linked) and appends it to the catalogue.

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/CancelFlag.h"
#include "engine/MountRules.h"
#include "engine/ProgressPace.h"
#include "engine/SearchObserver.h"
#include "engine/SearchOptions.h"
#include "engine/SearchResult.h"
#include "platform/FileSystem.h"

namespace tspot::engine {

// State shared by the scans of one search.
struct ScanState {
  SearchResult& eng;
  const SearchOptions& opts;
  SearchObserver& observer;
  CancelFlag& cancel;
  ProgressPace& pace;
  // Directories already listed in this search: each is scanned at most once, whether it is
  // reached again through a link, a link loop or an overlapping root.
  std::unordered_set<platform::FileId, platform::FileIdHash> visitedDirs;
  // Pseudo file systems and overlay views the walk does not enter.
  MountRules mounts;
  // When the scan began: the pace of the progress the observer is told.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

  // The scanning phase as it stands.
  SearchProgress Progress() const {
    SearchProgress p;
    p.phase = SearchProgress::Phase::kScanning;
    p.files = eng.TotalEntries;
    p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return p;
  }
};

// Scans `dir` (an absolute path ending in "/") and, when the option says so, its
// subdirectories, depth first: a folder's files come before anything of its subfolders.
// The root is followed when it is a symbolic link; links to folders met inside are not
// entered. Each folder is read and closed before its subfolders are opened, so the walk
// holds one folder descriptor at any depth. A folder that cannot be opened or whose listing
// stops on an error is added to eng.Unreadable; one that vanished or was replaced since its
// parent was listed is passed over.
void FindFiles(ScanState& state, const std::string& dir);

// After all roots are scanned: gives each hard-linked entry (Kind 3) as Target the first other
// name of the same file in scan order, else its own path.
void ResolveHardLinkTargets(SearchResult& eng);

// Where a shortcut points, or empty.
std::string ResolveShortcutTarget(const std::string& path);
// The final path of a file after following links, or empty.
std::string ResolveSymlinkTarget(const std::string& path);
// Size of the regular file `name` (links followed) whose own name is not hidden (unless
// `hiddenToo`); else -1. When `st` is given, it receives the stat result of a file that was
// found.
int64_t FileSizeOf(const std::string& name, struct stat* st = nullptr, bool hiddenToo = false);
// True when the regular file has more than one hard-linked name.
bool IsHardLink(const struct stat& st);

}  // namespace tspot::engine
