#pragma once
// The listing of every file the arguments name.

#include <cstdio>
#include <string>
#include <vector>

namespace tspot::kinview {

// Expands each argument's wildcards, finds every name of each file that has more than one,
// and prints one block per such file in the order of the arguments and, within one, of the
// matches. Files on one mount are looked for in a single walk of it; a file named twice is
// listed twice.
void ListAll(const std::vector<std::string>& args, std::FILE* out);

}  // namespace tspot::kinview
