#pragma once
// Moving the selected files of the group on display under another folder, each keeping its
// path relative to the search root it lies under. Each file is proven a copy of the kept file
// first, as a deletion is; nothing is overwritten (a name taken under the folder is refused),
// folders missing under it are made, and every move is journaled so that undo moves the file
// back.

#include <string>
#include <vector>

#include "actions/ActionHost.h"

namespace tspot::actions {

// Where `path` goes under `folder`: its path relative to the longest of `roots` that holds it
// (whole components), or, under no root, its whole path without the leading "/".
std::string MovedPath(const std::string& path, const std::string& folder,
                      const std::vector<std::string>& roots);

void MoveSelected(ActionHost& host, const std::string& folder,
                  const std::vector<std::string>& roots);

}  // namespace tspot::actions
