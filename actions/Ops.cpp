#include "actions/Ops.h"

#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/Shortcut.h"
#include "platform/Trash.h"

namespace tspot::actions {

namespace {
Ops& Current() {
  static Ops ops = SystemOps();
  return ops;
}
}  // namespace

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

const Ops& CurrentOps() {
  return Current();
}

ScopedOps::ScopedOps(Ops ops) : saved_(std::move(Current())) {
  Current() = std::move(ops);
}

ScopedOps::~ScopedOps() {
  Current() = std::move(saved_);
}

}  // namespace tspot::actions
