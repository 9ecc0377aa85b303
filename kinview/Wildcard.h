#pragma once
// The "?" and "*" wildcards of a command-line argument's last component.

#include <string>
#include <string_view>
#include <vector>

namespace tspot::kinview {

// True when the name holds "?" or "*".
bool HasWildcard(std::string_view name);

// Matches a whole name against a pattern: "*" stands for any run of characters (none too),
// "?" for exactly one character. A character is one UTF-8 sequence; a byte that does not start
// a valid sequence counts as one character, so names that are not UTF-8 match as well.
// Everything else compares byte for byte (Linux names are case-sensitive).
bool WildMatch(std::string_view pattern, std::string_view name);

// What an argument names.
struct Expansion {
  std::vector<std::string> paths;
  int error = 0;  // errno when the folder of a wildcard could not be read; paths is then empty
};

// The paths an argument names, in the order the folder lists them: the directory part (up to
// and including the last "/", empty when there is none) followed by each matching name. An
// argument whose last component has no wildcard (or is empty, "dir/") names itself, whether
// or not it exists. Hidden names match like any other; "." and ".." never do.
Expansion ExpandArgument(const std::string& arg);

}  // namespace tspot::kinview
