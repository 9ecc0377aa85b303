#include "kinview/ListAll.h"

#include <deque>
#include <map>
#include <utility>

#include "kinview/ListOne.h"
#include "kinview/MountTable.h"
#include "kinview/Wildcard.h"
#include "platform/LinkWalk.h"

namespace tspot::kinview {

using platform::LinkWalk;
using platform::SoughtFile;

namespace {

// File systems whose directory entries may carry an inode number other than the one a stat
// of the file gives.
bool DirentInoTrusted(const std::string& fstype) {
  return fstype != "overlay" && fstype != "fuse" && fstype.rfind("fuse.", 0) != 0;
}

}  // namespace

void ListAll(const std::vector<std::string>& args, std::FILE* out) {
  const MountTable mounts = MountTable::Read();

  // A file reached through several mounts (bind mounts) is looked for on the first of them,
  // and all its names are printed from there.
  struct Kin {
    SoughtFile file;
    const Mount* mount = nullptr;
  };
  struct Match {
    std::string path;
    const Kin* kin = nullptr;  // null: not listed
  };
  std::vector<Match> matches;
  std::deque<Kin> kins;  // a deque keeps the addresses the walks hold
  std::map<std::pair<dev_t, ino_t>, Kin*> by_id;
  std::vector<std::pair<const Mount*, std::vector<SoughtFile*>>> walks;  // in first-seen order

  for (const std::string& arg : args) {
    for (std::string& path : ExpandArgument(arg)) {
      Match m;
      if (const auto linked = ProbeLinked(path, mounts)) {
        Kin*& kin = by_id[{linked->dev, linked->ino}];
        if (!kin) {
          kin = &kins.emplace_back(
              Kin{SoughtFile{linked->dev, linked->ino, linked->nlink, {}}, linked->mount});
          auto w = walks.begin();
          while (w != walks.end() && w->first != linked->mount) ++w;
          if (w == walks.end()) w = walks.insert(w, {linked->mount, {}});
          w->second.push_back(&kin->file);
        }
        m.kin = kin;
      }
      m.path = std::move(path);
      matches.push_back(std::move(m));
    }
  }

  for (auto& [mount, sought] : walks) {
    LinkWalk walk(mount->point, mount->id, DirentInoTrusted(mount->fstype));
    for (SoughtFile* file : sought) walk.seek(file);
    walk.run();
  }

  for (const Match& m : matches)
    if (m.kin) listone(out, m.path, m.kin->mount->point, m.kin->file.names);
}

}  // namespace tspot::kinview
