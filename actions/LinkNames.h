#pragma once
// The names an action gives the links and shortcuts that replace files.

#include <string>

#include "engine/FileRecord.h"

namespace tspot::actions {

// A real file (plain, or one of several hard-linked names), not a shortcut or symbolic link.
inline bool IsTrueFile(int kind) {
  return kind == engine::kPlain || kind == engine::kHardLink;
}
// True when the extension of the last component is ".lnk", ignoring case.
bool HasLnkExtension(const std::string& path);
// The name of a link (or copy) that replaces `path`, a file of kind `kind`: a shortcut's final
// ".lnk" dropped (the link stands for the file the shortcut named); any other file keeps its
// own name, ".lnk" or not.
std::string LinkName(const std::string& path, int kind);
// The name of a shortcut that replaces `path`: ".lnk" appended unless already there.
std::string ShortcutName(const std::string& path);

}  // namespace tspot::actions
