#include <gtest/gtest.h>

#include "engine/Mask.h"

using tspot::engine::MaskMatches;

namespace {

struct MaskCase {
  const char* mask;
  const char* name;
  int expected;
};

TEST(Mask, Table) {
  const MaskCase cases[] = {
      {"*.*", "README", 1},
      {"*.*", ".profile", 1},
      {"*.txt", "a.TXT", 1},
      {"*.txt", "a.b.txt", 1},
      {"*.txt", "a.txt.bak", 0},
      {"*.txt", "txt", 0},
      {"abc", "abc.doc", 1},
      {"abc", "abc", 1},
      {"abc.", "abc", 1},
      {"abc.", "abc.doc", 0},
      {"*.tx?", "a.tx", 0},
      {"a*b", "ab", 1},
      {"a*b", "axxb", 1},
      {"*.txt;*.doc/~*", "report.txt", 1},
      {"*.txt;*.doc/~*", "letter.doc", 1},
      {"*.txt;*.doc/~*", "~report.txt", 0},
      {"/*.tmp", "keep.doc", 1},
      {"/*.tmp", "x.tmp", 0},
      {"/", "anything", 0},
      {";;", "anything", 0},
      {"\"*.txt\"", "a.txt", 1},
      {"\"", "\"", 1},
      {"\"", "a", 0},
      {"*.JPG", "photo.jpg", 1},
      {"*a*b", "xaxxb", 1},
      {"*?", "noext", 1},    // no dot in the pattern: any extension, base "*?"
      {"*.*?", "noext", 0},  // "*?" against the empty extension
      {"*.txt", "", 0},
      {"", "a.txt", 0},
      // Case folding is Unicode-aware and "?" is one character, not one byte.
      {"ÄPFEL.*", "äpfel.txt", 1},
      {"?.txt", "é.txt", 1},
      {"??.txt", "é.txt", 0},
      // Names that are not valid UTF-8 still match byte for byte.
      {"*.bin", "\xff\xfe.bin", 1},
      {"?.bin", "\xff.bin", 1},
      // Blanks are ordinary characters; exclude patterns keep further "/".
      {"a b.*", "a b.c", 1},
      {"*/a/b", "a", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MaskMatches(c.name, c.mask), c.expected)
        << "mask '" << c.mask << "' name '" << c.name << "'";
}

TEST(Mask, RecmatchAbandonsWhenTextRunsOut) {
  using tspot::engine::MatchMaskPattern;
  EXPECT_EQ(MatchMaskPattern(U"*?", U""), 2);
  EXPECT_EQ(MatchMaskPattern(U"*", U""), 1);
  EXPECT_EQ(MatchMaskPattern(U"A*B", U"AXXB"), 1);
  EXPECT_EQ(tspot::engine::UnquoteUpper("\"ab\""), U"AB");
  EXPECT_EQ(tspot::engine::UnquoteUpper("\""), U"\"");
}

// The mask has always read a run of two or more stars at the end of a pattern as at least one
// character; a single star, or a run inside the pattern, takes none too.
TEST(Mask, AStarRunThatEndsAPatternTakesACharacter) {
  const MaskCase cases[] = {
      {"abc.**", "abc.d", 1},  {"abc.**", "abc", 0},   {"abc.*", "abc", 1},
      {"a**", "ab.x", 1},      {"a**", "a.x", 0},      {"a**b", "ab", 1},
      {"***.txt", "a.txt", 1}, {"***.txt", ".txt", 0}, {"*.txt", ".txt", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MaskMatches(c.name, c.mask), c.expected)
        << "mask '" << c.mask << "' name '" << c.name << "'";
  using tspot::engine::MatchMaskPattern;
  EXPECT_EQ(MatchMaskPattern(U"**", U""), 2);
  EXPECT_EQ(MatchMaskPattern(U"**", U"X"), 1);
  EXPECT_EQ(MatchMaskPattern(U"A**", U"A"), 2);
  EXPECT_EQ(MatchMaskPattern(U"B*", U"A"), 0);
}

TEST(Mask, ManyStarsEndQuickly) {
  // The abandon value stops the star loops once the text ran out.
  std::string name(200, 'a');
  EXPECT_EQ(MaskMatches(name, "*a*a*a*a*a*a*a*a*a*a*b"), 0);
}

}  // namespace
