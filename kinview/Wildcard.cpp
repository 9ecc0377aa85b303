/*
 * Splits an argument at its last slash and, when the part after it holds a wildcard, reads that
 * one folder and keeps the entries the platform matcher accepts. Wildcards in the folder part are
 * taken literally.
 */
#include "kinview/Wildcard.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

#include "platform/Utf8.h"
#include "platform/Wildcard.h"

namespace tspot::kinview {

bool HasWildcard(std::string_view name) {
  return name.find_first_of("?*") != std::string_view::npos;
}

bool WildMatch(std::string_view pattern, std::string_view name) {
  return platform::MatchWildcard(pattern, name, platform::Utf8CharLength) ==
         platform::WildcardResult::kMatch;
}

Expansion ExpandArgument(const std::string& arg) {
  Expansion result;
  const size_t slash = arg.rfind('/');
  // The folder part keeps its slash, so that joining it to an entry gives a path again: "a/b*"
  // splits into "a/" and "b*", while "b*" leaves it empty and its matches get no "./" in front.
  const std::string dir = slash == std::string::npos ? std::string() : arg.substr(0, slash + 1);
  const std::string last = arg.substr(dir.size());
  if (!HasWildcard(last)) {
    result.paths.push_back(arg);
    return result;
  }
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) {
    result.error = errno;
    return result;
  }
  for (;;) {
    errno = 0;  // readdir() tells its end from a failure only by errno
    const dirent* e = ::readdir(d);
    if (!e) {
      if (errno != 0) {
        // A folder read half-way would list some matches and silently drop others.
        result.error = errno;
        result.paths.clear();
      }
      break;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (WildMatch(last, e->d_name)) result.paths.push_back(dir + e->d_name);
  }
  ::closedir(d);
  return result;
}

}  // namespace tspot::kinview
