/*
 * Converts between byte strings and QString along two separate routes. TextFromBytes and
 * BytesFromText form a round trip, in which a byte outside valid UTF-8 travels as a lone low
 * surrogate. DisplayText, LinesText and MessageText go one way, through platform::VisibleText, and
 * their output is only for showing.
 */
#include "ui/PathText.h"

#include <algorithm>

#include "platform/CaseFold.h"
#include "platform/VisibleText.h"

namespace tspot::ui {

QString TextFromBytes(std::string_view bytes) {
  std::u32string cps = platform::DecodeUtf8Lossless(bytes);
  QString out;
  out.reserve(static_cast<qsizetype>(cps.size()));
  for (char32_t cp : cps) {
    // Above U+FFFF a code point needs a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
    // give 0xD83D and lower ten bits 0xDE00.
    if (cp >= 0x10000) {
      out += QChar(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out += QChar(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out += QChar(static_cast<char16_t>(cp));
    }
  }
  return out;
}

QString DisplayText(std::string_view bytes) {
  const std::string shown = platform::VisibleText(bytes);
  return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

namespace {

QString LinesText(std::string_view bytes) {
  const std::string shown = platform::VisibleText(bytes, true);
  return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

}  // namespace

QString MessageText(std::string_view bytes, const std::vector<std::string>& names) {
  // Only names whose display differs from their bytes need finding.
  std::vector<std::string_view> hostile;
  // An empty name is left out because it would match at `done` without moving it on, and the loop
  // below would never end.
  for (const std::string& n : names)
    if (!n.empty() && platform::VisibleText(n) != n) hostile.push_back(n);
  std::sort(hostile.begin(), hostile.end(),
            [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  QString out;
  size_t done = 0;
  while (done < bytes.size()) {
    // The nearest occurrence of any name; the longest at one place.
    size_t at = std::string_view::npos;
    std::string_view found;
    // With the longest name first and a strict `<`, a shorter name starting at the same place
    // can't replace the longer one.
    for (std::string_view n : hostile) {
      const size_t p = bytes.find(n, done);
      if (p < at) at = p, found = n;
    }
    if (at == std::string_view::npos) break;
    out += LinesText(bytes.substr(done, at - done));
    out += DisplayText(found);
    done = at + found.size();
  }
  if (done < bytes.size()) out += LinesText(bytes.substr(done));
  return out;
}

QString PlainCaption(const QString& caption) {
  // As QAction makes its default tip: every "..." out, each "&" out with the character after
  // it kept (so "&&" gives "&"), the ends trimmed.
  QString out = caption;
  out.remove(QStringLiteral("..."));
  // The loop's own step passes the character that slid into the gap: in "A&&B" the second "&"
  // lands at index 1 and is not examined.
  for (qsizetype i = 0; i < out.size(); ++i)
    if (out[i] == u'&') out.remove(i, 1);
  return out.trimmed();
}

QString PlainTip(const QString& text) {
  if (text.isEmpty()) return {};
  return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped());
}

std::string BytesFromText(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char16_t u = text[i].unicode();
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < n) {
      char16_t lo = text[i + 1].unicode();
      if (lo >= 0xDC00 && lo < 0xE000) {
        platform::AppendUtf8(out,
                             0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(lo) - 0xDC00));
        ++i;
        continue;
      }
    }
    // Tested after pairing, since these values can also end a pair: 0xD83D 0xDC80 is one code
    // point, while 0xDC80 alone is byte 0x80.
    if (u >= 0xDC80 && u <= 0xDCFF) {
      out += static_cast<char>(u - 0xDC00);  // an escaped raw byte
    } else if (u >= 0xD800 && u < 0xE000) {
      platform::AppendUtf8(out, 0xFFFD);
    } else {
      platform::AppendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace tspot::ui
