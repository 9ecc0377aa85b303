#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace {

using namespace tspot::platform;

TEST(Utf8, DecodesStrictly) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t len;  // 0: not valid here
    char32_t cp;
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
