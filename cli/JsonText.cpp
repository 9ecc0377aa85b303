/*
 * Quotes a byte string for JSON so that no byte of it is lost. Utf8Length judges the bytes at each
 * position: a valid sequence is copied, with the escapes JSON demands, and a byte that starts none
 * is written as a lone low surrogate, which valid UTF-8 cannot contain.
 */
#include "cli/JsonText.h"

#include <cstdio>

namespace tspot::cli {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 (overlong forms, surrogates and code
// points above U+10FFFF are not valid).
size_t Utf8Length(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t len = b < 0x80                ? 1
               : b >= 0xC2 && b < 0xE0 ? 2
               : b >= 0xE0 && b < 0xF0 ? 3
               : b >= 0xF0 && b < 0xF5 ? 4
                                       : 0;
  if (len <= 1) return len;
  if (i + len > s.size()) return 0;
  // Keeps the payload bits of the lead byte: C3 A9 gives 3 here, then 3 << 6 | 0x29 = 0xE9.
  char32_t v = b & (0xFF >> (len + 1));
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    v = (v << 6) | (c & 0x3F);
  }
  if ((len == 3 && (v < 0x800 || (v >= 0xD800 && v < 0xE000))) ||
      (len == 4 && (v < 0x10000 || v > 0x10FFFF)))
    return 0;
  return len;
}

}  // namespace

std::string JsonString(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  char esc[8];
  for (size_t i = 0; i < s.size();) {
    const size_t len = Utf8Length(s, i);
    if (len == 0) {
      std::snprintf(esc, sizeof esc, "\\udc%02x", static_cast<unsigned char>(s[i]));
      out += esc;
      ++i;
      continue;
    }
    if (len == 1) {
      const char c = s[i];
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned char>(c));
            out += esc;
          } else {
            out += c;
          }
      }
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  out += '"';
  return out;
}

}  // namespace tspot::cli
