#include "kinview/Wildcard.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

namespace tspot::kinview {

namespace {

// Length of the character that starts at s[i]: a complete, well-formed UTF-8 sequence, or a
// single byte when the bytes there are not one.
size_t CharLen(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t len = 1;
  unsigned char second_lo = 0x80, second_hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) second_lo = 0xA0;  // no overlong forms
    if (b == 0xED) second_hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) second_lo = 0x90;
    if (b == 0xF4) second_hi = 0x8F;  // nothing above U+10FFFF
  }
  if (len == 1 || i + len > s.size()) return 1;
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    const unsigned char lo = k == 1 ? second_lo : 0x80, hi = k == 1 ? second_hi : 0xBF;
    if (c < lo || c > hi) return 1;
  }
  return len;
}

}  // namespace

bool HasWildcard(std::string_view name) {
  return name.find_first_of("?*") != std::string_view::npos;
}

bool WildMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  // Where the last "*" was seen and how far into the name it had reached; on a mismatch the
  // star takes one more character and matching resumes after it. One star of backtracking
  // is enough: a later star always supersedes an earlier one.
  size_t star_p = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star_p = ++p;
      star_n = n;
      continue;
    }
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += CharLen(name, n);
      continue;
    }
    if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
      continue;
    }
    if (star_p == std::string_view::npos) return false;
    star_n += CharLen(name, star_n);
    p = star_p;
    n = star_n;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Expansion ExpandArgument(const std::string& arg) {
  Expansion result;
  const size_t slash = arg.rfind('/');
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
