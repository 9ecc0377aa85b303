#pragma once
// The file operations the duplicate actions are built on: rename, hard and symbolic link,
// remove and copy. None of them ever replaces a file it was not asked to replace. Each returns
// 0 on success or the errno value of the failure, taken right after the failing call.

#include <string>

#include "platform/FileSystem.h"

namespace tspot::platform {

// Renames `from` to `to` without replacing anything at `to` (renameat2 RENAME_NOREPLACE):
// EEXIST when `to` exists, even as a dangling symbolic link. On a file system that does not
// know RENAME_NOREPLACE, falls back to link + unlink, which cannot replace either; on one that
// has no hard links either (exFAT, FAT), to RenameIfFree.
int RenameNoReplace(const std::string& from, const std::string& to);

// Renames `from` to `to` when no name `to` exists: under an exclusive flock on the folder of
// `to`, which our other renames of this kind take too, the name is looked up (lstat) and then
// renamed to. EEXIST when `to` exists. The race left: a program that does not take the lock
// and creates `to` between the look and the rename has its file replaced.
int RenameIfFree(const std::string& from, const std::string& to);

// A second name `newName` for the file `existing` (linkat; a symbolic link at `existing` is
// linked itself, not followed). EEXIST when `newName` exists, EXDEV across file systems.
int HardLink(const std::string& existing, const std::string& newName);

// A symbolic link `linkName` whose content is exactly `target`. EEXIST when the name exists.
int SymLink(const std::string& target, const std::string& linkName);

// Removes the name `path` (unlink; a symbolic link itself, never what it points to).
int RemoveFile(const std::string& path);

// Copies the regular file `src` (links followed) to `dst`. The copy is written under a
// temporary name in dst's folder, gets src's mode bits, extended attributes and ACLs, access and
// modification times (and its owner where allowed), is flushed to disk, and only then takes the
// name `dst`:
//  - `replaceOnly` null: renamed without replacing; EEXIST when `dst` exists.
//  - `replaceOnly` given: renamed over `dst`, which must still be that very file (its
//    identity as lstat sees it, so a symbolic link is compared as itself): EEXIST when `dst`
//    is now another file, ENOENT when it is gone.
// On any failure the temporary file is removed and `dst` is as it was. On success, `made`
// (when given) receives the identity of the new file.
// `ownBlocks`: every byte is read and written, so that the copy shares no data blocks with its
// source (the kernel's copy shares them on copy-on-write volumes such as Btrfs and XFS).
int CopyFile(const std::string& src, const std::string& dst, const FileId* replaceOnly,
             FileId* made = nullptr, bool ownBlocks = false);

}  // namespace tspot::platform
