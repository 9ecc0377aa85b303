#pragma once
// Sizes as users type them for the size bounds of a search, in the window's fields and on the
// command line alike.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tspot::engine {

// A number of bytes ("4096"), or a number with a binary unit: k, M, G or T, in either case,
// optionally followed by "B" or "iB" ("10k" = 10,240 bytes, "5MiB", "1.5G"). A plain number
// may end in "B". Blanks around the text and between the number and its unit are allowed.
// A fraction is rounded down to whole bytes. nullopt for anything else, a negative number, or
// more than 2^63 - 1 bytes.
std::optional<int64_t> ParseSizeText(std::string_view text);

// What a size field takes, to complete a message about a text it refused.
inline constexpr std::string_view kSizeTextHint =
    "a number of bytes, or a number with k, M, G or T (1k = 1024 bytes)";

}  // namespace tspot::engine
