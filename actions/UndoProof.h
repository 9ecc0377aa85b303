#pragma once
// What an undo checks before it touches anything a journal record names. The journal is a file
// the user (or anything running as the user) can edit: a record is taken as a claim, never as
// an order. Undo acts only on what the step itself made and the disk proves so now; anything
// else is reported and left alone, in a dry run as well.

#include <sys/stat.h>

#include <functional>
#include <string>

#include "actions/JournalLine.h"

namespace tspot::actions {

// The identity of the file system holding the name `path` whose lstat gave `dev`: the
// platform's lasting identity (FileSystemIdentity of its folder) or, where that is empty, the
// device number as text. Records carry it beside the device number, which changes between boots.
std::string FileSystemOf(const std::string& path, dev_t dev);

// Whether `st` (an lstat of `path`) is the file whose identity `rec` holds under `prefix`
// ("<prefix>Ino", and "<prefix>Fs" or, in records without it, "<prefix>Dev"). False when the
// record holds no such identity.
bool IsRecordedFile(const JournalLine& rec, const std::string& prefix, const std::string& path,
                    const struct stat& st);
// The same for the name `path` as it is now (lstat); false when it does not exist.
bool HoldsRecordedFile(const JournalLine& rec, const std::string& prefix, const std::string& path);

// Whether the name `at` holds what a step of `op` ("hardlink", "symlink", "shortcut", "clone")
// made there for the kept file `kept`, as the disk shows it now:
//  - symlink: a symbolic link whose text is exactly `kept`;
//  - shortcut: a shortcut file (read by the platform's shortcut reader) that points at `kept`;
//  - hardlink: another name of the recorded kept file, which `kept` still is;
//  - clone: the recorded item itself (a clone keeps the file's own identity).
// When the record holds the identity of what was made ("made*"), that must match too.
// Returns an empty text when proven, else why not.
std::string ProveMade(const JournalLine& rec, const std::string& op, const std::string& at,
                      const std::string& kept);

// Whether the trash entry `file` with its info file `info` is one that a trash holds for a file
// whose original path `isOriginal` accepts: `file` lies in the "files" folder of a trash (a
// home ".../Trash", a volume's ".Trash-UID" or ".Trash/UID"), `info` is that trash's
// "info/NAME.trashinfo" for the same NAME, the info names the original path, and `file` is
// the identity recorded under "trash*". Returns an empty text when proven, else why not.
std::string ProveTrashEntry(const JournalLine& rec, const std::string& file,
                            const std::string& info,
                            const std::function<bool(const std::string&)>& isOriginal);

}  // namespace tspot::actions
