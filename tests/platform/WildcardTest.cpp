#include "platform/Wildcard.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Utf8.h"

namespace {

using namespace tspot::platform;

// The matcher alone, on bytes where "?" takes one UTF-8 character: the three outcomes.
TEST(Wildcard, TellsAMismatchBeforeAndAfterTheFirstStar) {
  struct Case {
    const char* pattern;
    std::string text;
    WildcardResult result;
  };
  constexpr auto kMatch = WildcardResult::kMatch, kMismatch = WildcardResult::kMismatch,
                 kRanOut = WildcardResult::kTextRanOut;
  const Case cases[] = {
      {"", "", kMatch},
      {"", "a", kMismatch},
      {"a", "", kMismatch},
      {"*", "", kMatch},
      {"**", "", kMatch},
      {"ab*", "a", kMismatch},  // the text ended before the star was reached
      {"x*", "ab", kMismatch},
      {"a*?", "a", kRanOut},
      {"*b", "aaa", kRanOut},
      {"*a*b*c", "xxaxxbxxbxxc", kMatch},
      {"?", "\xE2\x82\xAC", kMatch},  // one character of three bytes
      {"??", "\xC3\xA9", kMismatch},
      {"*?", "\xFF", kMatch},
      {"a\xC3*", "a\xC3\xA9", kMatch},  // literal units compare byte for byte
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchWildcard(std::string_view(c.pattern), std::string_view(c.text), Utf8CharLength),
              c.result)
        << c.pattern << " vs " << c.text;
}

// A long text against many stars ends within |pattern| x |text| steps.
TEST(Wildcard, ManyStarsDoNotBacktrackWithoutEnd) {
  const std::u32string text(5000, U'a');
  const auto one = [](std::u32string_view, size_t) { return size_t{1}; };
  EXPECT_EQ(MatchWildcard(std::u32string_view(U"*a*a*a*a*a*a*a*a*a*a*a*a*b"),
                          std::u32string_view(text), one),
            WildcardResult::kTextRanOut);
}

}  // namespace
