#pragma once
// Moving files to the desktop's trash (the freedesktop.org Trash specification, through GIO):
// the home trash, or the volume's own .Trash-$uid, so that a file manager can restore it.

#include <string>

namespace tspot::platform {

// Moves `path` (a symbolic link is moved itself) to the trash. Returns 0, or an errno value
// close to GIO's error (ENOENT, EACCES, ENOTSUP for a volume without a usable trash such as a
// system-internal mount, EXDEV, else EIO); `message`, when given, receives GIO's own text.
int MoveToTrash(const std::string& path, std::string* message = nullptr);

// Whether MoveToTrash would take `path`, told without moving anything: its folder is writable
// and its volume has, or may be given, a trash. 0 when it would; otherwise an errno value
// (ENOTSUP on a system-internal mount, EACCES where no trash can be made) and a text in
// `message`. A prediction for dry runs: the move itself still reports its own failure.
int CanTrash(const std::string& path, std::string* message = nullptr);

}  // namespace tspot::platform
