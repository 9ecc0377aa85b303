#include "engine/KeepPolicy.h"

#include <array>
#include <utility>

#include "engine/SearchDriver.h"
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

bool IsRealFile(const FINFO& f) {
  return f.Kind() == kPlain || f.Kind() == kHardLink;
}

// True when `a` is a better choice than `b` under `rule` (strictly: ties keep the earlier).
bool Better(KeepRule rule, const FINFO& a, const FINFO& b) {
  switch (rule) {
    case KeepRule::Oldest:
      return a.MTime < b.MTime;
    case KeepRule::Newest:
      return a.MTime > b.MTime;
    case KeepRule::ShortestPath:
      return a.Path().size() < b.Path().size();
    case KeepRule::LongestPath:
      return a.Path().size() > b.Path().size();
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

std::vector<std::string> KeepFoldersFromText(const std::string& text) {
  std::vector<std::string> folders;
  for (const std::string& piece : SplitDirectories(text))
    folders.push_back(platform::AbsoluteLexical(piece));
  return folders;
}

bool KeepPolicy::InKeepFolder(std::string_view path) const {
  for (std::string_view folder : keepFolders) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    if (folder.empty()) continue;
    if (folder == "/") return true;
    if (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
        path[folder.size()] == '/')
      return true;
  }
  return false;
}

int KeepPolicy::Pick(const std::vector<const FINFO*>& rows) const {
  int best = -1;
  bool bestKept = false;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const FINFO* f = rows[static_cast<size_t>(i)];
    if (!f || !IsRealFile(*f)) continue;
    const bool kept = InKeepFolder(f->Path());
    if (best < 0 || (kept && !bestKept) ||
        (kept == bestKept && Better(rule, *f, *rows[static_cast<size_t>(best)]))) {
      best = i;
      bestKept = kept;
    }
  }
  return best;
}

}  // namespace tspot::engine
