#pragma once
// The window's way of naming several folders in one text box: the directory box and the keep
// folders box hold them separated by ";" (so a folder whose name holds ";" cannot be named
// there; the console takes each folder as an argument of its own). The engine only ever sees
// the list.

#include <string>
#include <vector>

namespace tspot::ui {

// Cuts `text` at every ";", in order; empty pieces (runs of ";", a leading or trailing ";")
// are dropped, blanks are kept as part of their piece.
std::vector<std::string> SplitDirectoryText(const std::string& text);

// The text of the directory box as its history records it: one trailing "/" dropped
// ("/data/" becomes "/data"), but never the "/" that is a whole root by itself ("/" or "a;/").
std::string DirectoryHistoryText(std::string text);

// The keep folders named by `text`: its pieces, each made absolute lexically, as the search's
// roots are, so that they compare with the catalogue's paths.
std::vector<std::string> KeepFoldersFromText(const std::string& text);

}  // namespace tspot::ui
