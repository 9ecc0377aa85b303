#pragma once
// What makes a file the user's own besides its bytes: owner, group, mode, access and
// modification times, and extended attributes (ACLs included, which the kernel keeps as
// "system.posix_acl_*" attributes). An action records it before it replaces a file, so that
// an undo that has to make the file again from another file's bytes gives back this file, not
// a copy of the other one.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "actions/JournalLine.h"
#include "platform/FileSystem.h"

namespace tspot::actions {

struct FileMeta {
  mode_t mode = 0;  // st_mode, file type bits included
  uid_t uid = 0;
  gid_t gid = 0;
  int64_t atime = 0;  // nanoseconds since the epoch
  int64_t mtime = 0;
  // Name and value bytes of each extended attribute, as llistxattr lists them.
  std::vector<std::pair<std::string, std::string>> xattrs;
  // The attributes did not fit in a record (kMaxXattrBytes) or could not be read: they were
  // not recorded and cannot be given back.
  bool xattrsMissing = false;
};

// Attributes larger than this in all are not recorded (a journal line stays small).
inline constexpr size_t kMaxXattrBytes = 64 * 1024;

// The metadata of the name `path` itself (a symbolic link is not followed); nullopt when it
// cannot be looked at.
std::optional<FileMeta> ReadMeta(const std::string& path);

// Writes `meta` into `rec` under "<prefix>Mode", "<prefix>Uid", ... The attributes go in one
// string field, "<prefix>Xattrs": each as hex(name) "=" hex(value), separated by ",", so that
// any bytes (binary ACLs, names that are not UTF-8) travel through JSON unchanged.
void PutMeta(JournalLine& rec, const std::string& prefix, const FileMeta& meta);
// Reads what PutMeta wrote; nullopt when the record has none (older journals) or the attribute
// text is damaged.
std::optional<FileMeta> MetaIn(const JournalLine& rec, const std::string& prefix);

// Gives the regular file at `path` the owner, group, mode and attributes of `meta` (attributes
// it has and `meta` lacks are removed), and its times when `times`. Works on a descriptor
// opened without following links, and only while it is the file `expect`. Returns 0, or the
// errno value of the first failure with what failed in `what`; it goes on after a failure so
// that as much as possible is given back.
int ApplyMeta(const std::string& path, const platform::FileId& expect, const FileMeta& meta,
              bool times, std::string* what);

}  // namespace tspot::actions
