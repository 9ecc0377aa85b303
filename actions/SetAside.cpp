#include "actions/SetAside.h"

#include <cerrno>

#include "actions/OpResult.h"
#include "platform/Gcc12StringWarning.h"

namespace tspot::actions {

std::string BackupName(const std::string& name) {
  return name + ".backup";
}

OpResult RenFile(const Ops& ops, const std::string& name, bool restore, std::string& backup) {
  if (restore) return OpResult::From(ops.rename(backup, name));
  // A taken backup name belongs to someone else: try the next one rather than replace it.
  // The rename itself claims the name, so there is no window between a test and the use.
  static constexpr int kMaxTries = 1000;
  int err = EEXIST;
  for (int n = 0; n < kMaxTries && (err == EEXIST || err == ENOTEMPTY); ++n) {
    std::string candidate = BackupName(name);
    TSPOT_GCC12_STRING_WARNING_OFF  // see platform/Gcc12StringWarning.h
    if (n > 0) candidate += "." + std::to_string(n);
    TSPOT_GCC12_STRING_WARNING_ON
    err = ops.rename(name, candidate);
    if (err == 0) backup = candidate;
  }
  return OpResult::From(err);
}

OpResult DelFile(const Ops& ops, const std::string& path, bool recycle,
                 platform::TrashEntry* where) {
  if (!recycle) return OpResult::From(ops.remove(path));
  std::string message;
  int err = ops.trash(path, &message, where);
  return OpResult::From(err, message);
}

}  // namespace tspot::actions
