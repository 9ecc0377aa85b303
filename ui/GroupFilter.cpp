#include "ui/GroupFilter.h"

#include <algorithm>

#include "platform/Wildcard.h"

namespace tspot::ui {

namespace {

// Bytes of the UTF-8 character that starts at text[i] (1 for a stray byte), so that "?"
// stands for one character of a name, not one byte of it.
size_t Utf8Length(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  n = std::min(n, text.size() - i);
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

}  // namespace

void AppendFoldedPath(std::string& text, std::string_view path) {
  const size_t start = text.size();
  text.append(path);
  for (size_t i = start; i < text.size(); ++i) {
    char& c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Not ASCII: the whole path goes through Unicode case folding.
      text.resize(start);
      text += QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()))
                  .toCaseFolded()
                  .toStdString();
      break;
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  text += '\0';
}

std::string FoldPath(std::string_view path) {
  std::string out;
  out.reserve(path.size() + 1);
  AppendFoldedPath(out, path);
  out.pop_back();
  return out;
}

std::string GroupPathsText(const std::vector<std::string>& paths) {
  std::string text;
  size_t length = 0;
  for (const std::string& p : paths) length += p.size() + 1;
  text.reserve(length);
  for (const std::string& p : paths) AppendFoldedPath(text, p);
  return text;
}

GroupFilter::GroupFilter(const QString& text, int64_t minSize)
    : needle_(FoldPath(text.trimmed().toStdString())), minSize_(minSize) {
  wildcard_ = needle_.find_first_of("*?") != std::string::npos;
}

bool GroupFilter::Shows(std::string_view paths, int64_t size) const {
  if (size < minSize_) return false;
  if (needle_.empty()) return true;
  if (!wildcard_) {
    // A match may not run across two paths: the needle holds no NUL, so it cannot.
    return paths.find(needle_) != std::string_view::npos;
  }
  const std::string_view pattern(needle_);
  size_t begin = 0;
  while (begin < paths.size()) {
    size_t end = paths.find('\0', begin);
    if (end == std::string_view::npos) end = paths.size();
    if (platform::MatchWildcard(pattern, paths.substr(begin, end - begin), Utf8Length) ==
        platform::WildcardResult::kMatch)
      return true;
    begin = end + 1;
  }
  return false;
}

}  // namespace tspot::ui
