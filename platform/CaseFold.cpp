/*
 * Upper-cases text one code point at a time and builds both comparisons on the result, so order
 * follows the upper-cased bytes, not a locale.
 */
#include "platform/CaseFold.h"

#include <glib.h>

namespace tspot::platform {

std::string ToUpperUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    size_t n = DecodeUtf8(s, i, cp);
    if (n == 0) {
      out += s[i++];
      continue;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp >= 'a' && cp <= 'z' ? cp - 32 : cp);
    } else {
      // One code point gives one code point, so "ß" stays as it is and does not equal "SS".
      AppendUtf8(out, g_unichar_toupper(static_cast<gunichar>(cp)));
    }
    i += n;
  }
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() == b.size() && a == b) return true;
  return ToUpperUtf8(a) == ToUpperUtf8(b);
}

int CompareIgnoreCase(std::string_view a, std::string_view b) {
  int c = ToUpperUtf8(a).compare(ToUpperUtf8(b));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace tspot::platform
