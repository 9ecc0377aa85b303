// Names as the window shows them: what could reorder or break the text around a name is
// escaped visibly; everything else, and every harmless name, stays as it is.
#include "platform/VisibleText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tspot::platform::VisibleText;

struct Case {
  const char* label;
  std::string bytes;
  std::string shown;
};

// U+202E RIGHT-TO-LEFT OVERRIDE and friends, as UTF-8.
const std::string kRlo = "\xe2\x80\xae";
const std::string kLri = "\xe2\x81\xa6";
const std::string kPdi = "\xe2\x81\xa9";
const std::string kRlm = "\xe2\x80\x8f";
const std::string kLrm = "\xe2\x80\x8e";
const std::string kAlm = "\xd8\x9c";
const std::string kNel = "\xc2\x85";  // U+0085, a C1 control

const Case kCases[] = {
    {"plain", "/d/a b.txt", "/d/a b.txt"},
    {"valid non-ASCII", "/d/caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80",
     "/d/caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80"},
    {"Arabic and Hebrew letters stay", "/d/\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a \xd7\xa9\xd7\x9c",
     "/d/\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a \xd7\xa9\xd7\x9c"},
    {"a backslash alone stays", "/d/a\\nb", "/d/a\\nb"},
    {"right-to-left override", "/d/evil" + kRlo + "txt.exe", "/d/evil\\u202Etxt.exe"},
    {"isolates", "/d/" + kLri + "x" + kPdi, "/d/\\u2066x\\u2069"},
    {"implicit marks", "/d/" + kLrm + kRlm + kAlm, "/d/\\u200E\\u200F\\u061C"},
    {"embeddings", "/d/\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
     "/d/\\u202A\\u202B\\u202C\\u202D"},
    {"line break", "/d/a\nb", "/d/a\\nb"},
    {"carriage return and tab", "/d/a\rb\tc", "/d/a\\rb\\tc"},
    {"escape sequence", "/d/ctl\x1b[31mred", "/d/ctl\\x1B[31mred"},
    {"bell, backspace, vertical tab, form feed", "\a\b\v\f", "\\a\\b\\v\\f"},
    {"DEL", "/d/\x7f", "/d/\\x7F"},
    {"C1 control", "/d/a" + kNel + "b", "/d/a\\u0085b"},
    {"stray bytes", "/d/\xff\xfe.bin", "/d/\\xFF\\xFE.bin"},
    {"cut sequence", "/d/\xe2\x80", "/d/\\xE2\\x80"},
    {"escaped name's own backslash doubled", "/d/a\\b\nc", "/d/a\\\\b\\nc"},
    {"empty", "", ""},
};

TEST(VisibleText, Table) {
  for (const Case& c : kCases) EXPECT_EQ(VisibleText(c.bytes), c.shown) << c.label;
}

TEST(VisibleText, AShownNameIsOneLineWithoutControls) {
  for (const Case& c : kCases) {
    const std::string shown = VisibleText(c.bytes);
    // Read as unsigned char because, where char is signed, the bytes of the Arabic or emoji names
    // would be negative and count as below 0x20.
    for (unsigned char b : shown) EXPECT_FALSE(b < 0x20 || b == 0x7f) << c.label;
    // The override consists of three bytes of 0x80 and above, which the byte check lets through,
    // so it is searched for as a whole.
    EXPECT_EQ(shown.find(kRlo), std::string::npos) << c.label;
  }
}

TEST(VisibleText, MessagesKeepTheirLineBreaks) {
  // The second argument spares line feeds alone: the carriage return at the end and the override
  // are still escaped.
  EXPECT_EQ(VisibleText("Couldn't delete\n/d/evil" + kRlo + "txt.exe\r", true),
            "Couldn't delete\n/d/evil\\u202Etxt.exe\\r");
  EXPECT_EQ(VisibleText("one\ntwo", true), "one\ntwo");
}

}  // namespace
