#include "settings/IniText.h"

#include <algorithm>

#include "platform/CaseFold.h"

namespace tspot::settings {

namespace {

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  auto unit = [&](size_t i) -> char16_t {
    auto b0 = static_cast<unsigned char>(bytes[i]);
    auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  };
  const size_t units = bytes.size() / 2;  // an odd last byte cannot be read and is dropped
  std::string out;
  out.reserve(units * 3 / 2);
  for (size_t u = 0; u < units; ++u) {
    char16_t c = unit(u * 2);
    if (c >= 0xD800 && c < 0xDC00 && u + 1 < units) {
      char16_t low = unit((u + 1) * 2);
      if (low >= 0xDC00 && low < 0xE000) {
        platform::AppendUtf8(
            out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (low - 0xDC00));
        ++u;
        continue;
      }
    }
    platform::AppendUtf8(out, c >= 0xD800 && c < 0xE000 ? char32_t{0xFFFD} : char32_t{c});
  }
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string DecodeIniText(std::string_view bytes) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (StartsWith(bytes, "\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (StartsWith(bytes, "\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  return std::string(bytes);
}

std::vector<std::string_view> SplitIniLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

bool IsShortIniLine(std::string_view line) {
  // Three characters take at most twelve bytes, and a line of fewer than three takes at most
  // eight, so the first twelve bytes decide.
  size_t units = 0;
  for (char32_t cp :
       platform::DecodeUtf8Lossless(line.substr(0, std::min<size_t>(line.size(), 12))))
    units += cp >= 0x10000 ? 2 : 1;
  return units < 3;
}

}  // namespace tspot::settings
