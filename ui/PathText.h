#pragma once
// Lossless conversion between the file system's bytes and the text of input controls (the
// directory box, the mask box, the histories), so that a typed or remembered path that is not
// valid UTF-8 reaches the engine with the very bytes it came with.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace tspot::ui {

// Valid UTF-8 decodes as usual; every byte that is not part of valid UTF-8 becomes the lone
// surrogate U+DC00 + byte, which BytesFromText turns back into that byte.
QString TextFromBytes(std::string_view bytes);

// The inverse of TextFromBytes. A lone surrogate outside U+DC80..U+DCFF (which no byte maps
// to) becomes U+FFFD.
std::string BytesFromText(const QString& text);

// An action's caption as its default tip says it: without the mnemonic's "&" (a "&&" stays
// one "&") and without "...".
QString PlainCaption(const QString& caption);

// A tip that shows `text` literally. A tip takes any text that looks like markup as rich text
// (a file named "<img src=x.png>" would show a picture), so the text is escaped inside an
// explicitly rich tip that keeps its spaces and line breaks. Empty text gives no tip.
QString PlainTip(const QString& text);

// A name or any one-line text as the window shows it (lists, tips, the summary, the status
// bar): control characters, bidirectional controls and bytes outside valid UTF-8 visibly
// escaped (platform::VisibleText), so a name can neither reorder nor break the text around
// it. Display only: never turned back into bytes.
QString DisplayText(std::string_view bytes);

// A message of several lines (a message box): as DisplayText, but its line feeds stay line
// breaks; wherever one of `names` occurs in it whole, that name is shown as DisplayText shows
// it (a line break in a name escaped too). Longer names are looked for first.
QString MessageText(std::string_view bytes, const std::vector<std::string>& names = {});

}  // namespace tspot::ui
