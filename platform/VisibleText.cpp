/*
 * Turns a name into display text in two passes over its code points: the first only looks for
 * something to escape and, finding nothing, hands back the input bytes; the second rebuilds the
 * text.
 */
#include "platform/VisibleText.h"

#include "platform/Utf8.h"

namespace tspot::platform {

namespace {

// The lossless decoder gives each byte outside valid UTF-8 as U+DC80..U+DCFF; valid UTF-8
// never encodes a surrogate, so these stand for exactly one byte each.
bool IsStrayByte(char32_t cp) {
  return cp >= 0xDC80 && cp <= 0xDCFF;
}

bool NeedsEscape(char32_t cp, bool keepLineBreaks) {
  // Tested first, because a line feed is a control character too.
  if (keepLineBreaks && cp == '\n') return false;
  return IsControlCodePoint(cp) || IsBidiControl(cp) || IsStrayByte(cp);
}

void AppendHex(std::string& out, unsigned value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Highest digit first: two digits shift by 4, then 0.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 15];
}

void AppendEscape(std::string& out, char32_t cp) {
  if (const char* e = ShortEscape(cp)) {
    out += e;
    return;
  }
  // Subtracting 0xDC00 restores the original byte, so U+DCFF shows as FF.
  if (IsStrayByte(cp) || cp < 0x80) {
    out += "\\x";
    AppendHex(out, static_cast<unsigned>(IsStrayByte(cp) ? cp - 0xDC00 : cp), 2);
  } else {
    out += "\\u";
    // Four digits are enough, as the largest code point that needs an escape here is U+2069.
    AppendHex(out, static_cast<unsigned>(cp), 4);
  }
}

}  // namespace

std::string VisibleText(std::string_view bytes, bool keepLineBreaks) {
  const std::u32string cps = DecodeUtf8Lossless(bytes);
  bool any = false;
  for (char32_t cp : cps) any = any || NeedsEscape(cp, keepLineBreaks);
  if (!any) return std::string(bytes);

  std::string out;
  out.reserve(bytes.size() + 16);
  for (char32_t cp : cps) {
    if (NeedsEscape(cp, keepLineBreaks))
      AppendEscape(out, cp);
    else if (cp == '\\')
      out += "\\\\";
    else
      AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace tspot::platform
