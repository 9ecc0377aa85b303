#pragma once
// The file mask: include patterns, optionally "/" and exclude patterns, each list separated by
// ";" (e.g. "*.jpg;*.png/~*"). "?" is one character, "*" any run; case is ignored; the
// extension (after the last ".") is matched apart from the base name.

#include <string>
#include <string_view>

namespace tspot::engine {

// 1 when the file name (no folder) passes the whole mask, else 0. Empty name or mask: 0.
int MaskMatches(std::string_view name, std::string_view mask);

// 1 when the name matches one pattern, else 0.
int PatternMatches(std::string_view name, std::string_view pattern);

// The wildcard match (platform/Wildcard) on normalised (upper-cased, unquoted) code points:
// 1 match, 0 no match, 2 no match once a "*" was reached. A run of two or more stars at the
// end takes at least one character.
int MatchMaskPattern(std::u32string_view pattern, std::u32string_view text);

// Removes one pair of enclosing double quotes (when the text has at least 2 characters) and
// upper-cases every code point.
std::u32string UnquoteUpper(std::string_view s);

}  // namespace tspot::engine
