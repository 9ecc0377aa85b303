#include "kinview/Wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace tspot::kinview {
namespace {

struct WildCase {
  const char* pattern;
  std::string name;
  bool match;
};

TEST(WildMatch, Table) {
  const WildCase cases[] = {
      {"*", "a", true},
      {"*", ".hidden", true},
      {"*", "", true},
      {"?", "", false},
      {"a*", "a", true},
      {"a*", "ba", false},
      {"*.txt", "x.txt", true},
      {"*.txt", "x.txt.bak", false},
      {"*.txt", ".txt", true},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "abbc", false},
      {"*a*b*c", "xxaxxbxxbxxc", true},
      {"*a*b*c", "xxaxxbxxbxxcx", false},
      {"*ab", "aab", true},
      {"**x", "x", true},
      {"f?o", "f\xC3\xA9o", true},      // "?" takes a two-byte character whole
      {"f??o", "f\xC3\xA9o", false},    // ... not byte by byte
      {"?", "\xE2\x82\xAC", true},      // three bytes, one character
      {"?", "\xF0\x9F\x98\x80", true},  // four bytes, one character
      {"??", "\xFF\xFE", true},         // not UTF-8: one byte, one character
      {"?", "\xC3", true},              // a cut-off sequence
      {"*\xFF", "ab\xFF", true},        // bytes that are not UTF-8 match literally
      {"File.txt", "file.txt", false},  // names are case-sensitive
      {"*?", "", false},
      {"*?", "\xC3\xA9", true},
  };
  for (const WildCase& c : cases)
    EXPECT_EQ(WildMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(WildMatch, HasWildcard) {
  EXPECT_TRUE(HasWildcard("a*"));
  EXPECT_TRUE(HasWildcard("?"));
  EXPECT_FALSE(HasWildcard("plain.txt"));
}

}  // namespace
}  // namespace tspot::kinview
