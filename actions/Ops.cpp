/*
 * Fills the table of file-system calls with the platform functions, and swaps a host's table for
 * the length of a scope.
 */
#include "actions/Ops.h"

#include <sys/stat.h>

#include <cerrno>

#include "actions/ActionHost.h"

#include "platform/Dedupe.h"
#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/Shortcut.h"
#include "platform/Trash.h"
#include "platform/Unshare.h"

namespace tspot::actions {

Ops SystemOps() {
  Ops o;
  o.rename = platform::RenameNoReplace;
  o.makeParents = [](const std::string& path) {
    // The search starts past the leading "/", and the last component is not made:
    // "/backup/a/b.txt" makes "/backup", then "/backup/a". A folder that exists already counts as
    // made; those made before a failure stay.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      const std::string folder = path.substr(0, slash);
      if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return errno;
    }
    return 0;
  };
  o.hardLink = platform::HardLink;
  o.symLink = platform::SymLink;
  o.shortcut = platform::CreateShortcut;
  o.copy = [](const std::string& src, const std::string& dst, const platform::FileId* replaceOnly,
              platform::FileId* made) { return platform::CopyFile(src, dst, replaceOnly, made); };
  o.remove = platform::RemoveFile;
  o.share = [](const std::string& kept, const std::string& item, int64_t* shared) {
    return platform::ShareExtents(kept, item, shared);
  };
  o.unshare = platform::UnshareInPlace;
  o.shareSupport = platform::DedupeSupport;
  o.trash = platform::MoveToTrash;
  o.fsType = platform::FileSystemType;
  o.links = platform::LinksOn;
  return o;
}

// The host's table is copied into saved_ before the body replaces it, so nested scopes unwind to
// the right one.
ScopedOps::ScopedOps(ActionHost& host, Ops ops) : host_(host), saved_(host.FileOps()) {
  host_.SetFileOps(std::move(ops));
}

ScopedOps::~ScopedOps() {
  host_.SetFileOps(std::move(saved_));
}

}  // namespace tspot::actions
