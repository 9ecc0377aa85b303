/*
 * Converts between UTF-8, UTF-16 bytes and code points. DecodeUtf8 holds the validity rules; the
 * lossless decoder, the character length and the UTF-16 encoder step by the length it returns and
 * differ in what they make of 0: a mapped byte, a length of one, or a refusal of the whole text.
 * In the other direction Utf16ToUtf8 joins surrogate pairs and passes each code point to
 * AppendUtf8, which checks nothing itself.
 */
#include "platform/Utf8.h"

namespace tspot::platform {

// The caller keeps i below s.size(); cp is written only on success.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp, bool* incomplete) {
  if (incomplete) *incomplete = false;
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so they are
  // refused as lead bytes, like the continuation bytes 80 to BF.
  const size_t len = b >= 0xC2 && b < 0xE0   ? 2
                     : b >= 0xE0 && b < 0xF0 ? 3
                     : b >= 0xF0 && b < 0xF5 ? 4
                                             : 0;
  if (len == 0) return 0;
  if (i + len > s.size()) {
    // Cut off at the end: incomplete only when the bytes present continue it.
    for (size_t k = i + 1; k < s.size(); ++k)
      if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return 0;
    if (incomplete) *incomplete = true;
    return 0;
  }
  // The mask keeps the lead byte's payload bits: for E2 82 AC it is 0x0F, so v goes 0x2, 0x82,
  // 0x20AC.
  char32_t v = b & (0xFF >> (len + 1));
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    v = (v << 6) | (c & 0x3F);
  }
  // Two-byte forms need no test here: a lead from C2 up already gives at least 0x80.
  if ((len == 3 && (v < 0x800 || (v >= 0xD800 && v < 0xE000))) ||
      (len == 4 && (v < 0x10000 || v > 0x10FFFF)))
    return 0;
  cp = v;
  return len;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u32string DecodeUtf8Lossless(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    const size_t n = DecodeUtf8(s, i, cp);
    if (n == 0) {
      out += static_cast<char32_t>(0xDC00 + static_cast<unsigned char>(s[i]));
      // Skips a single byte, so a valid sequence right after a stray byte is still decoded.
      ++i;
    } else {
      out += cp;
      i += n;
    }
  }
  return out;
}

size_t Utf8CharLength(std::string_view s, size_t i) {
  char32_t cp;
  const size_t len = DecodeUtf8(s, i, cp);
  return len == 0 ? 1 : len;
}

std::optional<std::string> Utf16ToUtf8(std::string_view bytes, ByteOrder order,
                                       LoneSurrogate lone) {
  const size_t units = bytes.size() / 2;
  auto unit = [&](size_t u) -> char32_t {
    const auto b0 = static_cast<unsigned char>(bytes[2 * u]);
    const auto b1 = static_cast<unsigned char>(bytes[2 * u + 1]);
    return order == ByteOrder::kBigEndian ? char32_t{b0} << 8 | b1 : char32_t{b1} << 8 | b0;
  };
  std::string out;
  out.reserve(units * 3 / 2);
  for (size_t u = 0; u < units; ++u) {
    char32_t c = unit(u);
    if (c >= 0xD800 && c < 0xE000) {
      // A low surrogate in first place, or a high one in the last unit, gets 0 here and so fails
      // the pair test.
      const char32_t low = c < 0xDC00 && u + 1 < units ? unit(u + 1) : 0;
      if (low >= 0xDC00 && low < 0xE000) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++u;
      } else if (lone == LoneSurrogate::kRefuse) {
        return std::nullopt;
      } else {
        // The following unit is not consumed, so it is decoded in its own right.
        c = 0xFFFD;
      }
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::optional<std::string> Utf8ToUtf16Le(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  auto put = [&out](char32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    const size_t len = DecodeUtf8(s, i, cp);
    if (len == 0) return std::nullopt;
    if (cp < 0x10000) {
      put(cp);
    } else {
      // Leaves 20 bits, ten for each surrogate: U+1F600 becomes 0xF600, written as D83D and DE00.
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    }
    i += len;
  }
  return out;
}

}  // namespace tspot::platform
