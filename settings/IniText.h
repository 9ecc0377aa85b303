#pragma once
// Turning the bytes of a settings file into lines of UTF-8 text.

#include <string>
#include <string_view>
#include <vector>

namespace tspot::settings {

// Decodes a settings file: a UTF-8 byte-order mark is dropped; a UTF-16 little- or big-endian
// mark selects UTF-16, converted to UTF-8; anything else is taken as UTF-8 as it stands, so
// bytes that are not valid UTF-8 (a path in a foreign encoding) pass through unchanged. In
// UTF-16, a lone surrogate becomes U+FFFD and an odd last byte is dropped.
std::string DecodeIniText(std::string_view bytes);

// Splits text into lines ending at CR LF, a lone LF or a lone CR. A last line without a line
// end counts; the empty remainder after a final line end does not.
std::vector<std::string_view> SplitIniLines(std::string_view text);

// True when a line holds fewer than three characters, counted as UTF-16 code units (a code
// point beyond U+FFFF counts two, each byte of invalid UTF-8 counts one).
bool IsShortIniLine(std::string_view line);

}  // namespace tspot::settings
