#pragma once
// Lossless conversion between the file system's bytes and the text of input controls (the
// directory box, the mask box, the histories), so that a typed or remembered path that is not
// valid UTF-8 reaches the engine with the very bytes it came with.

#include <QString>
#include <string>
#include <string_view>

namespace tspot::ui {

// Valid UTF-8 decodes as usual; every byte that is not part of valid UTF-8 becomes the lone
// surrogate U+DC00 + byte, which BytesFromText turns back into that byte.
QString TextFromBytes(std::string_view bytes);

// The inverse of TextFromBytes. A lone surrogate outside U+DC80..U+DCFF (which no byte maps
// to) becomes U+FFFD.
std::string BytesFromText(const QString& text);

// A tip that shows `text` literally. A tip takes any text that looks like markup as rich text
// (a file named "<img src=x.png>" would show a picture), so the text is escaped inside an
// explicitly rich tip that keeps its spaces and line breaks. Empty text gives no tip.
QString PlainTip(const QString& text);

// Display only: QString::fromUtf8, lossy for invalid UTF-8.
inline QString DisplayText(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace tspot::ui
