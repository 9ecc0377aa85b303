#pragma once
// Names as a window shows them: characters that would move or hide text (control characters,
// and the marks that reorder bidirectional text) are written out as visible escapes, so that
// "evil<U+202E>txt.exe" never reads as "evilexe.txt" and a name with a line break stays on
// one line. Display only: the bytes of a name are never rebuilt from this text.

#include <string>
#include <string_view>

namespace tspot::platform {

// C0 (U+0000..U+001F), DEL (U+007F) and C1 (U+0080..U+009F): what a terminal or a text
// control would act on instead of showing.
constexpr bool IsControlCodePoint(char32_t cp) {
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
}

// The embeddings, overrides and isolates (U+202A..U+202E, U+2066..U+2069) and the implicit
// marks (U+200E LRM, U+200F RLM, U+061C ALM), which change the order text is drawn in.
constexpr bool IsBidiControl(char32_t cp) {
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
         cp == 0x200F || cp == 0x061C;
}

// The C escape of the control characters that have one (\a \b \t \n \v \f \r), or null
// for any other character. Shared by the window's and the terminal's escapes.
constexpr const char* ShortEscape(char32_t cp) {
  switch (cp) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default:
      return nullptr;
  }
}

// `bytes` unchanged (as UTF-8) when it holds no control character, no bidirectional control
// and no byte outside valid UTF-8. Otherwise each of those is escaped: \a \b \t \n \v \f \r,
// \xNN for another C0 character, DEL and for a stray byte, \uNNNN for C1 and the
// bidirectional controls; a backslash of the name itself is then doubled, so that an escape
// can be told from a name that holds one. With `keepLineBreaks` a line feed stays a line
// break (a message's own lines; the names in it are escaped all the same).
std::string VisibleText(std::string_view bytes, bool keepLineBreaks = false);

}  // namespace tspot::platform
