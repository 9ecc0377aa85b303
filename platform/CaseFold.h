#pragma once
// Unicode-aware, case-insensitive handling of user text (masks, extensions, history items,
// file names under "Same name"). Paths themselves are compared byte for byte elsewhere.

#include <string>
#include <string_view>

#include "platform/Utf8.h"

namespace tspot::platform {

// Upper-cases each code point of UTF-8 text. Bytes that are not valid UTF-8 are kept as they
// are, so the result is always a faithful image of the input for matching.
std::string ToUpperUtf8(std::string_view s);

// Equality ignoring case (by upper-casing code points).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Three-way comparison ignoring case: <0, 0, >0. An empty string sorts first.
int CompareIgnoreCase(std::string_view a, std::string_view b);

}  // namespace tspot::platform
