#pragma once
// The trash at the top of a file's volume, made by this program itself, for when the desktop's
// library cannot trash: GIO refuses every file while the home folder does not exist, even a file
// on a volume with a trash of its own.

#include <string>

#include "platform/Trash.h"

namespace tspot::platform {

// Moves `path` (a symbolic link is moved itself) to the trash at the top of its volume, as the
// freedesktop.org rules have it: $top/.Trash/$uid when $top/.Trash is a folder with the sticky
// bit (not a symbolic link), else $top/.Trash-$uid (made 0700 when missing). The ".trashinfo"
// is written first (never replacing one), then the file is renamed into "files" without
// replacing anything; on failure the info file goes again and the file stays where it was.
// On the root volume (whose files belong in the home trash) or a system-internal mount,
// ENOTSUP with a text in `message` saying why. `where` (may be null) receives the entry.
int TrashAtVolumeTop(const std::string& path, std::string* message, TrashEntry* where);

// The text a ".trashinfo" Path= line holds for the bytes of `path`: each byte outside the
// unreserved set of RFC 2396 and "/" written as %XX.
std::string TrashInfoPath(const std::string& path);

}  // namespace tspot::platform
