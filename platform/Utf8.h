#pragma once
// The one UTF-8 and UTF-16 decoder and encoder of the program (kinview compiles it too: it
// needs nothing but the standard library). Strict: overlong forms, surrogates and values past
// U+10FFFF are not UTF-8.

#include <cstddef>
#include <optional>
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

// The length of the character that starts at s[i]: its valid UTF-8 sequence, or 1 for a byte
// that does not start one (a name that is not UTF-8 still counts one character a byte).
size_t Utf8CharLength(std::string_view s, size_t i);

enum class ByteOrder { kLittleEndian, kBigEndian };
// What a UTF-16 surrogate without its partner (a low one alone, or a high one not followed by
// a low one) becomes.
enum class LoneSurrogate {
  kRefuse,   // the whole text: no UTF-8 name can hold it (shortcut targets)
  kReplace,  // U+FFFD, the rest decoded (settings files)
};

// UTF-16 bytes to UTF-8; an odd last byte cannot be read and is dropped. nullopt only for a
// lone surrogate under kRefuse.
std::optional<std::string> Utf16ToUtf8(std::string_view bytes, ByteOrder order, LoneSurrogate lone);

// Valid UTF-8 to UTF-16LE bytes; nullopt when `s` is not valid UTF-8.
std::optional<std::string> Utf8ToUtf16Le(std::string_view s);

}  // namespace tspot::platform
