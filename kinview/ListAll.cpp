#include "kinview/ListAll.h"

#include <cstring>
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

void Report(std::FILE* out, std::FILE* err, const std::string& what, const std::string& why) {
  // What is already listed goes out first, so that on a terminal the line stands where the
  // block would have been.
  std::fflush(out);
  const std::string line = "kinview: " + what + ": " + why + "\n";
  std::fwrite(line.data(), 1, line.size(), err);
}

}  // namespace

bool ListAll(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  const MountTable mounts = MountTable::Read();

  // A file reached through several mounts (bind mounts) is looked for on the first of them,
  // and all its names are printed from there.
  struct Kin {
    SoughtFile file;
    const Mount* mount = nullptr;
    bool walked = false;  // the walk of its mount ran to its end
  };
  // A path to list, or an argument or path that could not be.
  struct Match {
    std::string path;
    const Kin* kin = nullptr;  // null: not listed
    std::string failure;       // set: reported in place of a block
  };
  std::vector<Match> matches;
  std::deque<Kin> kins;  // a deque keeps the addresses the walks hold
  std::map<std::pair<dev_t, ino_t>, Kin*> by_id;
  std::vector<std::pair<const Mount*, std::vector<SoughtFile*>>> walks;  // in first-seen order

  for (const std::string& arg : args) {
    Expansion expansion = ExpandArgument(arg);
    if (expansion.error != 0)
      matches.push_back({arg, nullptr, std::strerror(expansion.error)});
    else if (expansion.paths.empty())
      matches.push_back({arg, nullptr, "no file matches"});
    for (std::string& path : expansion.paths) {
      Match m;
      Probe probe = ProbeLinked(path, mounts);
      m.failure = std::move(probe.failure);
      if (const auto& linked = probe.linked) {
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
    const bool walked = walk.run();
    for (Kin& kin : kins)
      if (kin.mount == mount) kin.walked = walked;
  }

  bool all_listed = true;
  for (const Match& m : matches) {
    std::string failure = m.failure;
    if (m.kin && !m.kin->walked)
      failure = "the file system mounted on " + m.kin->mount->point + " could not be walked";
    else if (m.kin && m.kin->file.names.empty())
      failure = "none of its names was found under " + m.kin->mount->point;
    if (!failure.empty()) {
      Report(out, err, m.path, failure);
      all_listed = false;
    } else if (m.kin) {
      PrintLinkedNames(out, m.path, m.kin->mount->point, m.kin->file.names);
    }
  }
  return all_listed;
}

}  // namespace tspot::kinview
