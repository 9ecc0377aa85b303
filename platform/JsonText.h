#pragma once
// JSON string literals from byte strings that need not be UTF-8: the console report's JSON and
// the action journal's lines.

#include <string>
#include <string_view>

namespace tspot::platform {

// `bytes` as a quoted JSON string. Valid UTF-8 is copied as it is (quotes, backslashes and
// control characters escaped); every byte that is not part of a valid UTF-8 sequence becomes
// \udcXX, XX being the byte in hex (Python's "surrogateescape"), so the bytes can be
// recovered exactly. Valid UTF-8 never encodes U+DC80..U+DCFF, so nothing is ambiguous.
std::string JsonString(std::string_view bytes);

}  // namespace tspot::platform
