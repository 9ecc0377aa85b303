/*
 * Feeds raw byte strings to the UTF-8 and UTF-16 conversions and compares the outcome with tables
 * written byte by byte. Valid text is also sent back through the opposite conversion, so a mistake
 * in one direction shows as a difference from the starting bytes. Failure is told by value:
 * DecodeUtf8 returns a length of 0, the two UTF-16 functions return an empty optional. The tests
 * share no state and need no order.
 */
#include "platform/Utf8.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tspot::platform;

TEST(Utf8, DecodesStrictly) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t len;  // 0: not valid here
    char32_t cp;
    // True where the string ends inside a sequence that is valid so far: E2 82 still lacks its
    // third byte. E2 41 is false although it is short too, since 41 can never follow E2.
    bool incomplete;
  };
  const Case cases[] = {
      {"ASCII", "A", 1, U'A', false},
      {"two bytes", "\xC3\xBC", 2, U'\u00FC', false},
      {"three bytes", "\xE2\x82\xAC", 3, U'\u20AC', false},
      {"four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600', false},
      {"highest code point", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF', false},
      {"overlong two bytes", "\xC0\x80", 0, 0, false},
      {"overlong three bytes", "\xE0\x80\x80", 0, 0, false},
      {"overlong four bytes", "\xF0\x80\x80\x80", 0, 0, false},
      {"surrogate", "\xED\xA0\x80", 0, 0, false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0, false},
      {"lead byte F5", "\xF5\x80\x80\x80", 0, 0, false},
      {"lone continuation byte", "\x80", 0, 0, false},
      {"continuation missing", "\xE2\x41\x41", 0, 0, false},
      {"cut off at the end", "\xE2\x82", 0, 0, true},
      {"cut off after a wrong byte", "\xE2\x41", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char32_t cp = 0;
    // Starts as true so that a case expecting false passes only if DecodeUtf8 writes the flag
    // itself, on success as well as on failure.
    bool incomplete = true;
    EXPECT_EQ(DecodeUtf8(c.bytes, 0, cp, &incomplete), c.len);
    EXPECT_EQ(incomplete, c.incomplete);
    if (c.len > 0) {
      EXPECT_EQ(cp, c.cp);
      std::string back;
      AppendUtf8(back, cp);
      EXPECT_EQ(back, c.bytes);
    }
  }
}

}  // namespace

namespace {

using namespace tspot::platform;
using namespace std::string_literals;

// One UTF-16 decoder for the shortcut reader (a lone surrogate refuses the string) and the
// settings reader (it becomes U+FFFD); both drop an odd last byte.
TEST(Utf16, DecodesBothByteOrdersAndTellsLoneSurrogatesByPolicy) {
  struct Case {
    const char* what;
    // Written with the s suffix in the table because the bytes contain zeros: "a\0b\0"s keeps all
    // four, while a plain literal would end at the first zero.
    std::string le;  // little-endian bytes; the big-endian case swaps each pair
    std::optional<std::string> refused, replaced;
  };
  const Case cases[] = {
      {"ASCII", "a\0b\0"s, "ab", "ab"},
      {"two and three bytes", "\xE9\0\xAC\x20"s, "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
      {"a pair", "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"lone low", "\x00\xDCx\0"s, std::nullopt, "\xEF\xBF\xBDx"},
      {"high then no low", "\x3D\xD8x\0"s, std::nullopt, "\xEF\xBF\xBDx"},
      {"high at the end", "x\0\x3D\xD8"s, std::nullopt, "x\xEF\xBF\xBD"},
      {"two highs then a low", "\x3D\xD8\x3D\xD8\x00\xDE"s, std::nullopt,
       "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"odd last byte", "a\0b"s, "a", "a"},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string be = c.le;
    // An odd last byte stays where it is: "a\0b" becomes "\0ab", so the big-endian decoder also
    // meets a whole unit for "a" and a leftover "b".
    for (size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
    EXPECT_EQ(Utf16ToUtf8(c.le, ByteOrder::kLittleEndian, LoneSurrogate::kRefuse), c.refused)
        << c.what;
    EXPECT_EQ(Utf16ToUtf8(c.le, ByteOrder::kLittleEndian, LoneSurrogate::kReplace), c.replaced)
        << c.what;
    EXPECT_EQ(Utf16ToUtf8(be, ByteOrder::kBigEndian, LoneSurrogate::kReplace), c.replaced)
        << c.what;
  }
}

TEST(Utf16, EncodesValidUtf8AndRefusesTheRest) {
  // U+1F600 needs a surrogate pair: less 0x10000 it is 0xF600, whose upper bits give D83D and
  // lower ten bits DE00, stored low byte first as 3D D8 00 DE.
  EXPECT_EQ(Utf8ToUtf16Le("a\xC3\xA9\xF0\x9F\x98\x80"), "a\0\xE9\0\x3D\xD8\x00\xDE"s);
  EXPECT_EQ(Utf8ToUtf16Le(""), "");
  EXPECT_EQ(Utf8ToUtf16Le("a\xFF"), std::nullopt);
  EXPECT_EQ(Utf8ToUtf16Le("\xED\xA0\x80"), std::nullopt);  // an encoded surrogate
  for (const std::string s : {"plain", "\xC3\xA9t\xC3\xA9", "\xF4\x8F\xBF\xBF"}) {
    const auto le = Utf8ToUtf16Le(s);
    ASSERT_TRUE(le.has_value());
    EXPECT_EQ(Utf16ToUtf8(*le, ByteOrder::kLittleEndian, LoneSurrogate::kRefuse), s);
  }
}

TEST(Utf8, CharLengthCountsAStrayByteAsOne) {
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xC3";
  std::vector<size_t> lengths;
  // The loop advances by the returned length, so a length of 0 would never end it. That is why FF,
  // and the lead byte C3 with nothing behind it, must each count as 1.
  for (size_t i = 0; i < s.size(); i += Utf8CharLength(s, i))
    lengths.push_back(Utf8CharLength(s, i));
  EXPECT_EQ(lengths, (std::vector<size_t>{1, 2, 3, 4, 1, 1}));
}

}  // namespace
