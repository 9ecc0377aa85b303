#include "cli/TerminalText.h"

#include "platform/CaseFold.h"
#include "platform/VisibleText.h"

namespace tspot::cli {

namespace {

// Stray bytes come out of the lossless decoder as U+DC80..U+DCFF; valid UTF-8 never encodes
// a surrogate, so these stand for exactly one byte each.
bool IsStrayByte(char32_t cp) {
  return cp >= 0xDC80 && cp <= 0xDCFF;
}

bool NeedsEscape(char32_t cp) {
  return platform::IsControlCodePoint(cp) || IsStrayByte(cp);
}

void AppendEscapedByte(std::string& out, unsigned char b) {
  if (const char* e = platform::ShortEscape(b)) {
    out += e;
    return;
  }
  out += '\\';
  out += static_cast<char>('0' + (b >> 6));
  out += static_cast<char>('0' + ((b >> 3) & 7));
  out += static_cast<char>('0' + (b & 7));
}

}  // namespace

std::string TerminalText(std::string_view bytes) {
  const std::u32string cps = platform::DecodeUtf8Lossless(bytes);
  bool any = false;
  for (char32_t cp : cps) any = any || NeedsEscape(cp);
  if (!any) return std::string(bytes);

  std::string out;
  out.reserve(bytes.size() + 16);
  enum { kNone, kQuoted, kEscaped } run = kNone;
  for (char32_t cp : cps) {
    if (NeedsEscape(cp)) {
      if (run == kQuoted) out += '\'';
      if (run != kEscaped) out += "$'";
      run = kEscaped;
      if (IsStrayByte(cp)) {
        AppendEscapedByte(out, static_cast<unsigned char>(cp - 0xDC00));
      } else {
        // A control character of two bytes (U+0080..U+009F) is written byte by byte.
        std::string enc;
        platform::AppendUtf8(enc, cp);
        for (char c : enc) AppendEscapedByte(out, static_cast<unsigned char>(c));
      }
      continue;
    }
    if (run == kEscaped) out += '\'';
    if (run != kQuoted) out += '\'';
    run = kQuoted;
    if (cp == '\'')
      out += "'\\''";
    else
      platform::AppendUtf8(out, cp);
  }
  if (run != kNone) out += '\'';
  return out;
}

}  // namespace tspot::cli
