#include "engine/Mask.h"

#include <glib.h>

#include <vector>

#include "platform/CaseFold.h"
#include "platform/Gcc12StringWarning.h"
#include "platform/Wildcard.h"

namespace tspot::engine {

namespace {

// Splits at ";" dropping empty pieces (runs, leading and trailing separators).
std::vector<std::string_view> SplitPatterns(std::string_view list) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string_view::npos) end = list.size();
    if (end > start) out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool AnyMatches(std::string_view name, std::string_view list) {
  for (auto p : SplitPatterns(list))
    if (PatternMatches(name, p) == 1) return true;
  return false;
}

}  // namespace

std::u32string UnquoteUpper(std::string_view s) {
  std::u32string cps = platform::DecodeUtf8Lossless(s);
  if (cps.size() >= 2 && cps.front() == U'"' && cps.back() == U'"')
    cps = cps.substr(1, cps.size() - 2);
  for (auto& c : cps) {
    // Stand-ins for undecodable bytes (0xDC80..0xDCFF) are not letters and stay as they are.
    if (c >= 0x80 && !(c >= 0xDC00 && c <= 0xDCFF))
      c = g_unichar_toupper(static_cast<gunichar>(c));
    else if (c >= U'a' && c <= U'z')
      c -= 32;
  }
  return cps;
}

int MatchMaskPattern(std::u32string_view pattern, std::u32string_view text) {
  // The mask has always read a run of two or more stars that ends the pattern as "at least one
  // character" ("abc.**" takes "abc.d", not "abc."); "*?" says so to the shared matcher.
  size_t run = 0;
  while (run < pattern.size() && pattern[pattern.size() - 1 - run] == U'*') ++run;
  std::u32string rewritten;
  if (run >= 2) {
    rewritten = pattern.substr(0, pattern.size() - run);
    rewritten += U"*?";
    pattern = rewritten;
  }
  // Code points are one character each: the caller decoded them.
  const auto one = [](std::u32string_view, size_t) { return size_t{1}; };
  switch (platform::MatchWildcard(pattern, text, one)) {
    case platform::WildcardResult::kMatch:
      return 1;
    case platform::WildcardResult::kMismatch:
      return 0;
    case platform::WildcardResult::kTextRanOut:
      break;
  }
  return 2;
}

int PatternMatches(std::string_view name, std::string_view pattern) {
  if (name.empty() || pattern.empty()) return 0;
  std::u32string n = UnquoteUpper(name);
  std::u32string p = UnquoteUpper(pattern);
  auto split = [](const std::u32string& s, bool isPattern, std::u32string& base,
                  std::u32string& ext) {
    auto dot = s.rfind(U'.');
    if (dot == std::u32string::npos) {
      base = s;
      TSPOT_GCC12_STRING_WARNING_OFF  // see platform/Gcc12StringWarning.h
      ext = isPattern ? U"*" : U"";
      TSPOT_GCC12_STRING_WARNING_ON
    } else {
      base = s.substr(0, dot);
      ext = s.substr(dot + 1);
    }
  };
  std::u32string nb, ne, pb, pe;
  split(n, false, nb, ne);
  split(p, true, pb, pe);
  return MatchMaskPattern(pe, ne) == 1 && MatchMaskPattern(pb, nb) == 1 ? 1 : 0;
}

int MaskMatches(std::string_view name, std::string_view mask) {
  if (name.empty() || mask.empty()) return 0;
  int result;
  std::string_view exclude;
  if (mask.front() == '/') {
    exclude = mask.substr(1);
    result = exclude.empty() ? 0 : 1;
  } else {
    auto slash = mask.find('/');
    std::string_view include = mask.substr(0, slash);
    if (slash != std::string_view::npos) exclude = mask.substr(slash + 1);
    result = AnyMatches(name, include) ? 1 : 0;
  }
  if (result == 1 && !exclude.empty() && AnyMatches(name, exclude)) result = 0;
  return result;
}

}  // namespace tspot::engine
