/*
 * Sorts exclusion patterns into bare names and whole paths; a folder is tested against the names
 * first, and its path is joined only when path patterns exist.
 */
#include "engine/FolderExclusion.h"

#include "platform/FileSystem.h"
#include "platform/Utf8.h"
#include "platform/Wildcard.h"

namespace tspot::engine {

bool MatchFolderPattern(std::string_view pattern, std::string_view text) {
  const auto charLength = [](std::string_view s, size_t i) {
    char32_t cp;
    const size_t n = platform::DecodeUtf8(s, i, cp);
    // A byte that does not decode counts as one, so "?" still takes something and matching can
    // move on.
    return n == 0 ? size_t{1} : n;
  };
  return platform::MatchWildcard(pattern, text, charLength) == platform::WildcardResult::kMatch;
}

FolderExclusion::FolderExclusion(const std::vector<std::string>& patterns) {
  for (std::string p : patterns) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty()) continue;
    // Trailing slashes are gone by now, so "build/" counts as a name.
    if (p.find('/') == std::string::npos) {
      names_.push_back(std::move(p));
      continue;
    }
    if (p[0] != '/' && p[0] != '*' && p[0] != '?') {
      p = platform::AbsoluteLexical(p);
      while (p.size() > 1 && p.back() == '/') p.pop_back();
    }
    paths_.push_back(std::move(p));
  }
}

bool FolderExclusion::Excludes(std::string_view parent, std::string_view name) const {
  for (const std::string& p : names_)
    if (MatchFolderPattern(p, name)) return true;
  if (paths_.empty()) return false;
  std::string path;
  path.reserve(parent.size() + name.size());
  path.append(parent);
  path.append(name);
  for (const std::string& p : paths_)
    if (MatchFolderPattern(p, path)) return true;
  return false;
}

}  // namespace tspot::engine
