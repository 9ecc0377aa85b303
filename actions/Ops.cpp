#include "actions/Ops.h"

#include "actions/ActionHost.h"

#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/Shortcut.h"
#include "platform/Trash.h"

namespace tspot::actions {

Ops SystemOps() {
  Ops o;
  o.rename = platform::RenameNoReplace;
  o.hardLink = platform::HardLink;
  o.symLink = platform::SymLink;
  o.shortcut = platform::CreateShortcut;
  o.copy = platform::CopyFile;
  o.remove = platform::RemoveFile;
  o.trash = platform::MoveToTrash;
  o.fsType = platform::FileSystemType;
  return o;
}

ScopedOps::ScopedOps(ActionHost& host, Ops ops) : host_(host), saved_(host.FileOps()) {
  host_.SetFileOps(std::move(ops));
}

ScopedOps::~ScopedOps() {
  host_.SetFileOps(std::move(saved_));
}

}  // namespace tspot::actions
