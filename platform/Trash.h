#pragma once
// Moving files to the desktop's trash (the freedesktop.org Trash specification, through GIO):
// the home trash, or the volume's own .Trash-$uid, so that a file manager can restore it.

#include <string>

#include "platform/FileSystem.h"

namespace tspot::platform {

// Where a trashed file went: the file in the trash's "files" folder, its ".trashinfo" in the
// "info" folder (which holds the original path), and the identity the entry had, which a
// rename into the trash keeps.
struct TrashEntry {
  std::string file;
  std::string info;
  FileId id;
  bool found() const { return !file.empty(); }
};

// Moves `path` (a symbolic link is moved itself) to the trash. Returns 0, or an errno value
// close to GIO's error (ENOENT, EACCES, ENOTSUP for a volume without a usable trash such as a
// system-internal mount, EXDEV, else EIO); `message`, when given, receives GIO's own text.
// `where`, when given, receives the entry the file became (see FindTrashEntry); it stays empty
// when the file was trashed but its entry cannot be found.
int MoveToTrash(const std::string& path, std::string* message = nullptr,
                TrashEntry* where = nullptr);

// Finds the trash entry of a file just trashed from `path` whose identity was `id`. GIO tells
// nothing of where it put a file, so the trashes it may have chosen (the home trash, the
// volume's .Trash/$uid and .Trash-$uid) are searched for an entry of that identity: the name
// GIO tries first (the file's own name), then every entry of the "files" folder. An identity
// is unique on its volume, so an older entry of the same name is never taken for it.
TrashEntry FindTrashEntry(const std::string& path, const FileId& id);

// Whether MoveToTrash would take `path`, told without moving anything: its folder is writable
// and its volume has, or may be given, a trash. 0 when it would; otherwise an errno value
// (ENOTSUP on a system-internal mount, EACCES where no trash can be made) and a text in
// `message`. A prediction for dry runs: the move itself still reports its own failure.
int CanTrash(const std::string& path, std::string* message = nullptr);

}  // namespace tspot::platform
