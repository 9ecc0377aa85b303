#include "ui/PathText.h"

#include "platform/CaseFold.h"

namespace tspot::ui {

QString TextFromBytes(std::string_view bytes) {
  std::u32string cps = platform::DecodeUtf8Lossless(bytes);
  QString out;
  out.reserve(static_cast<qsizetype>(cps.size()));
  for (char32_t cp : cps) {
    if (cp >= 0x10000) {
      out += QChar(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out += QChar(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out += QChar(static_cast<char16_t>(cp));
    }
  }
  return out;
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
