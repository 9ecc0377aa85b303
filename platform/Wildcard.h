#pragma once
// The one wildcard matcher of the program: the engine's file mask (engine/Mask, on upper-cased
// code points) and kinview's arguments (kinview/Wildcard, on a name's bytes) both match with
// it. Header only: kinview compiles nothing of it.

#include <cstddef>
#include <string_view>

namespace tspot::platform {

enum class WildcardResult {
  kMatch,
  kMismatch,    // told before the pattern's first "*" was reached
  kTextRanOut,  // a "*" was reached, and no length of its run lets the rest match
};

// Matches the whole `text` against `pattern`: "*" stands for any run of characters (none
// too), "?" for exactly one character, any other unit for itself. `charLength(text, i)` is the
// number of units of the character that starts at text[i] (at least 1), which lets "?" and
// "*" step over a multi-byte character whole. On a mismatch the last "*" takes one more
// character and matching resumes after it: a later "*" always supersedes an earlier one, so
// one position of backtracking is enough and the time stays within |pattern| x |text|.
template <typename Unit, typename CharLength>
WildcardResult MatchWildcard(std::basic_string_view<Unit> pattern,
                             std::basic_string_view<Unit> text, CharLength charLength) {
  constexpr auto kNone = std::basic_string_view<Unit>::npos;
  size_t p = 0, t = 0;
  size_t starP = kNone, starT = 0;  // after the last "*", and where in the text its run ends
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == Unit('*')) {
      starP = ++p;
      starT = t;
      continue;
    }
    if (p < pattern.size() && pattern[p] == Unit('?')) {
      ++p;
      t += charLength(text, t);
      continue;
    }
    if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
      continue;
    }
    if (starP == kNone) return WildcardResult::kMismatch;
    starT += charLength(text, starT);
    p = starP;
    t = starT;
  }
  bool starSeen = starP != kNone;
  for (; p < pattern.size() && pattern[p] == Unit('*'); ++p) starSeen = true;
  if (p == pattern.size()) return WildcardResult::kMatch;
  return starSeen ? WildcardResult::kTextRanOut : WildcardResult::kMismatch;
}

}  // namespace tspot::platform
