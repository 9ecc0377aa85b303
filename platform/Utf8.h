#pragma once
// The one UTF-8 decoder and encoder of the program. Strict: overlong forms, surrogates and
// values past U+10FFFF are not UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace tspot::platform {

// Decodes the code point that starts at s[i] into `cp` and returns its length in bytes (1 to
// 4); 0 when the bytes there are not valid UTF-8. `incomplete`, when given, is set when they
// are the valid start of a sequence cut off by the end of `s` (then 0 is returned too).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp, bool* incomplete = nullptr);

// Appends the UTF-8 encoding of one code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);

// Decodes UTF-8 into code points; an invalid byte becomes 0xDC00 + byte (lossless, like
// Python's surrogateescape), so every byte sequence maps to one sequence of code points.
std::u32string DecodeUtf8Lossless(std::string_view s);

}  // namespace tspot::platform
