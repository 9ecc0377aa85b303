#include "settings/IniText.h"

#include <algorithm>

#include "platform/CaseFold.h"
#include "platform/Utf8.h"

namespace tspot::settings {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string DecodeIniText(std::string_view bytes) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  // A lone surrogate becomes U+FFFD: the rest of the file still reads.
  using platform::ByteOrder;
  using platform::LoneSurrogate;
  if (StartsWith(bytes, "\xFF\xFE"))
    return *platform::Utf16ToUtf8(bytes.substr(2), ByteOrder::kLittleEndian,
                                  LoneSurrogate::kReplace);
  if (StartsWith(bytes, "\xFE\xFF"))
    return *platform::Utf16ToUtf8(bytes.substr(2), ByteOrder::kBigEndian, LoneSurrogate::kReplace);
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
