/*
 * Chooses the file of a group that stays and tells whether a path lies under a keep folder.
 * Resolve turns the folder names into device and inode identities; until it has succeeded, only
 * the name test can answer. Pick asks InKeepFolder about each real file and lets the rule decide
 * between rows of equal standing. InKeepFolder may use answers remembered by Holds, while
 * InKeepFolderNow goes through HoldsNow, which stats afresh. The remembered answers sit behind a
 * mutex, since copies of a policy share them.
 */
#include "engine/KeepPolicy.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/FileSystem.h"

namespace tspot::engine {

namespace {

constexpr std::array<std::pair<KeepRule, const char*>, 5> kNames{{
    {KeepRule::First, "first"},
    {KeepRule::Oldest, "oldest"},
    {KeepRule::Newest, "newest"},
    {KeepRule::ShortestPath, "shortest-path"},
    {KeepRule::LongestPath, "longest-path"},
}};

bool IsRealFile(const FileRecord& f) {
  return f.Kind() == kPlain || f.Kind() == kHardLink;
}

// True when `a` is a better choice than `b` under `rule` (strictly: ties keep the earlier).
bool Better(KeepRule rule, const FileRecord& a, const FileRecord& b) {
  switch (rule) {
    case KeepRule::Oldest:
      return a.MTime < b.MTime;
    case KeepRule::Newest:
      return a.MTime > b.MTime;
    case KeepRule::ShortestPath:
      return a.Path().size() < b.Path().size();
    case KeepRule::LongestPath:
      return a.Path().size() > b.Path().size();
    // Never better, so Pick stays with the earliest row.
    case KeepRule::First:
      break;
  }
  return false;
}

}  // namespace

bool ParseKeepRule(std::string_view text, KeepRule& rule) {
  for (const auto& [r, name] : kNames) {
    if (text == name) {
      rule = r;
      return true;
    }
  }
  return false;
}

const char* KeepRuleName(KeepRule rule) {
  for (const auto& [r, name] : kNames)
    if (r == rule) return name;
  return "first";
}

namespace {

// The folder that holds `path` ("/a/b" -> "/a", "/a" -> "/"); empty for "/" and for a path
// without a "/".
std::string_view FolderAbove(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || path == "/") return {};
  return slash == 0 ? std::string_view("/") : path.substr(0, slash);
}

}  // namespace

bool KeepFolderIds::IsKept(const std::string& folder) const {
  const auto st = platform::Stat(folder);
  return st && S_ISDIR(st->st_mode) && ids_.count(platform::IdOf(*st)) != 0;
}

bool KeepFolderIds::Holds(std::string_view path) const {
  if (ids_.empty()) return false;
  // The folders above `path` whose answer is not known yet, nearest first.
  std::vector<std::string> unknown;
  bool kept = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::string_view f = FolderAbove(path); !f.empty(); f = FolderAbove(f)) {
      if (auto it = folders_.find(std::string(f)); it != folders_.end()) {
        // This answer already takes in the folders higher up, so the walk can end here.
        kept = it->second;
        break;
      }
      unknown.emplace_back(f);
    }
  }
  if (unknown.empty()) return kept;
  // From the top down: a folder is kept when it is a keep folder or one above it is. Looked at
  // without the lock; another thread may record the same answers meanwhile.
  std::vector<bool> answers(unknown.size());
  // With "/a" remembered as false and "/a/b" a keep folder, "/a/b/c/x" leaves "/a/b/c" and "/a/b"
  // unknown: "/a/b" is looked at and gives true, and "/a/b/c" inherits it without a stat.
  for (size_t k = unknown.size(); k-- > 0;) {
    kept = kept || IsKept(unknown[k]);
    answers[k] = kept;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // An entry already there is left alone by emplace, so the first recorded answer stands.
  for (size_t k = 0; k < unknown.size(); ++k) folders_.emplace(std::move(unknown[k]), answers[k]);
  return answers.front();
}

bool KeepFolderIds::HoldsNow(std::string_view path) const {
  if (ids_.empty()) return false;
  for (std::string_view f = FolderAbove(path); !f.empty(); f = FolderAbove(f))
    if (IsKept(std::string(f))) return true;
  return false;
}

std::string KeepPolicy::Resolve() {
  std::unordered_set<platform::FileId, platform::FileIdHash> found;
  for (const std::string& folder : keepFolders) {
    const auto st = platform::Stat(folder);
    if (!st) {
      // Saved first: building the message could change errno.
      const int err = errno;
      if (err == ENOENT || err == ENOTDIR) return "keep folder \"" + folder + "\" does not exist";
      return "keep folder \"" + folder + "\": " + std::strerror(err);
    }
    if (!S_ISDIR(st->st_mode)) return "keep folder \"" + folder + "\" is not a folder";
    found.insert(platform::IdOf(*st));
  }
  // Reached only when every folder passed, so a failure keeps the old ids. The new object also
  // starts with no remembered folders.
  ids = std::make_shared<const KeepFolderIds>(std::move(found));
  return {};
}

bool KeepPolicy::InKeepFolderByName(std::string_view path) const {
  for (std::string_view folder : keepFolders) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    // An empty name would otherwise match every path that starts with "/".
    if (folder.empty()) continue;
    // Handled apart because the test below would look for a second "/" right after the first.
    if (folder == "/") return true;
    if (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
        path[folder.size()] == '/')
      return true;
  }
  return false;
}

bool KeepPolicy::InKeepFolder(std::string_view path) const {
  return InKeepFolderByName(path) || (ids && ids->Holds(path));
}

bool KeepPolicy::InKeepFolderNow(std::string_view path) const {
  return InKeepFolderByName(path) || (ids && ids->HoldsNow(path));
}

int KeepPolicy::Pick(const std::vector<const FileRecord*>& rows) const {
  int best = -1;
  bool bestKept = false;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const FileRecord* f = rows[static_cast<size_t>(i)];
    if (!f || !IsRealFile(*f)) continue;
    const bool kept = InKeepFolder(f->Path());
    // Under Oldest, with times 5 (not kept), 9 and 7 (both kept), the second row replaces the
    // first by its folder, the third replaces the second by its time, and index 2 is returned.
    if (best < 0 || (kept && !bestKept) ||
        (kept == bestKept && Better(rule, *f, *rows[static_cast<size_t>(best)]))) {
      best = i;
      bestKept = kept;
    }
  }
  return best;
}

}  // namespace tspot::engine
