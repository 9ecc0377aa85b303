#pragma once
// The file-system calls of the actions, as one replaceable table held by each action host. The
// program uses the system calls; a dry run uses a table that only pretends (DryRun.h); tests
// put in failures the machine cannot produce (a FAT volume, a link across mounts, a trash that
// refuses).
// Every call returns 0 or an errno value; `message`, when filled, replaces the system's text
// for that errno in the report.

#include <functional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/LinkSupport.h"
#include "platform/Trash.h"

namespace tspot::actions {

struct Ops {
  std::function<int(const std::string& from, const std::string& to)> rename;  // never replaces
  std::function<int(const std::string& existing, const std::string& newName)> hardLink;
  std::function<int(const std::string& target, const std::string& linkName)> symLink;
  std::function<int(const std::string& target, const std::string& lnkPath)> shortcut;
  std::function<int(const std::string& src, const std::string& dst,
                    const platform::FileId* replaceOnly, platform::FileId* made)>
      copy;
  std::function<int(const std::string& path)> remove;
  // Shares the blocks of `item` with those of `kept` (platform ShareExtents); `shared`
  // receives the bytes shared.
  std::function<int(const std::string& kept, const std::string& item, int64_t* shared)> share;
  // Gives the file `path` blocks of its own again, in place, while it is the file `expect`
  // (platform UnshareInPlace): the undo of a clone.
  std::function<int(const std::string& path, const platform::FileId& expect)> unshare;
  // 0 when the volume of `path` takes sharing requests.
  std::function<int(const std::string& path)> shareSupport;
  // Moves `path` to the trash; `where` (may be null) receives the entry it became.
  std::function<int(const std::string& path, std::string* message, platform::TrashEntry* where)>
      trash;
  // statfs f_type of the volume holding a path (0 when unknown).
  std::function<long(const std::string& path)> fsType;
  // Whether the volume holding a folder can hold hard and symbolic links (platform LinksOn:
  // the type, else a probe once per mount). Unset: the type alone decides.
  std::function<platform::LinkSupport(const std::string& folder)> links;
  // Makes the folders above `path`'s name that are missing (a move to a folder); 0 or the
  // errno of the first that could not be made. A dry run only notes them, so that its renames
  // into them go through as the real ones would.
  std::function<int(const std::string& path)> makeParents;
  // True for a table that only pretends (a dry run): nothing it does is journaled.
  bool pretend = false;
};

// The system's calls (platform/).
Ops SystemOps();

class ActionHost;

// Puts `ops` in use for `host`'s actions until it goes out of scope, then restores the table
// the host had before.
class ScopedOps {
 public:
  ScopedOps(ActionHost& host, Ops ops);
  ~ScopedOps();
  ScopedOps(const ScopedOps&) = delete;
  ScopedOps& operator=(const ScopedOps&) = delete;

 private:
  ActionHost& host_;
  Ops saved_;
};

}  // namespace tspot::actions
