#pragma once
// The listing of every file the arguments name.

#include <cstdio>
#include <string>
#include <vector>

namespace tspot::kinview {

// Expands each argument's wildcards, finds every name of each file that has more than one,
// and prints one block per such file in the order of the arguments and, within one, of the
// matches. Files on one mount are looked for in a single walk of it; a file named twice is
// listed twice. Folders and files with a single name are passed over.
//
// Whatever could not be listed is named on `err`, one line "kinview: what: why" in its place
// among the blocks: an argument that matches nothing, a wildcard whose folder cannot be read,
// a file that cannot be examined, a file none of whose names the walk found. Returns true when
// there was nothing to report.
bool ListAll(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace tspot::kinview
