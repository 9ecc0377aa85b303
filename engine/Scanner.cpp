#include "engine/Scanner.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <unordered_map>

#include "engine/Mask.h"
#include "platform/CaseFold.h"
#include "platform/ErrorText.h"
#include "platform/Shortcut.h"

namespace tspot::engine {

using platform::FileId;

std::string TrueNameLnk(const std::string& path) {
  return platform::ShortcutTarget(path);
}

std::string TrueNameSoft(const std::string& path) {
  return platform::RealPath(path);
}

int64_t MyGetFileSize(const std::string& name, struct stat* out) {
  if (name.empty() || platform::IsHiddenName(platform::BaseName(name))) return -1;
  auto st = platform::Stat(name);
  if (!st || !S_ISREG(st->st_mode)) return -1;
  if (out) *out = *st;
  return static_cast<int64_t>(st->st_size);
}

bool IsHardLink(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_nlink > 1;
}

namespace {

bool IsLnkExtension(std::string_view name) {
  auto ext = platform::Extension(name);
  if (ext.size() != 4) return false;
  return platform::EqualsIgnoreCase(ext, ".lnk");
}

// What the listing says of one entry, with at most one fstatat.
struct Listed {
  bool isFile = false;  // a regular file or a symbolic link to anything but a directory
  bool isDir = false;   // a directory (never a link to one: those are not entered)
  bool isLink = false;
  struct stat st {};  // lstat result (valid when stated)
  bool stated = false;
};

Listed Classify(int dirFd, const platform::DirEntry& e, bool needStat) {
  Listed l;
  auto lstatIt = [&] {
    l.stated = ::fstatat(dirFd, std::string(e.name).c_str(), &l.st, AT_SYMLINK_NOFOLLOW) == 0;
    return l.stated;
  };
  unsigned char type = e.type;
  if (type == DT_UNKNOWN || type == DT_DIR || (type == DT_REG && needStat)) {
    if (!lstatIt()) return l;  // vanished between listing and stat
    type = S_ISREG(l.st.st_mode)   ? DT_REG
           : S_ISDIR(l.st.st_mode) ? DT_DIR
           : S_ISLNK(l.st.st_mode) ? DT_LNK
                                   : DT_UNKNOWN;
  }
  switch (type) {
    case DT_REG:
      l.isFile = true;
      break;
    case DT_DIR:
      l.isDir = true;
      break;
    case DT_LNK: {
      l.isLink = true;
      if (!l.stated) lstatIt();
      struct stat target;
      // A link to a folder is neither catalogued nor entered; a link to a file, or a dangling
      // one, is a file.
      l.isFile = !(::fstatat(dirFd, std::string(e.name).c_str(), &target, 0) == 0 &&
                   S_ISDIR(target.st_mode));
      break;
    }
    default:
      break;  // devices, sockets, FIFOs: never catalogued, never opened
  }
  return l;
}

std::string WithoutSlash(const std::string& dir) {
  return dir.size() > 1 && dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir;
}

void AddProblem(TEngine& eng, const std::string& dir, const std::string& text) {
  eng.Unreadable.push_back({WithoutSlash(dir), text});
}

// A folder waiting to be listed, with the identity its parent's listing saw.
struct Pending {
  std::string dir;
  FileId id;
  dev_t parentDev = 0;
};

// Appends the files of one folder to the catalogue and its subfolders to `subdirs` (in
// listing order). The folder is closed when this returns.
void ListFolder(ScanState& s, const Pending& p, bool isRoot, const std::string& mask,
                std::vector<Pending>& subdirs) {
  TEngine& eng = s.eng;
  // A root is followed when it is a link; a subfolder must still be the folder its parent
  // listed, not a link put in its place since.
  platform::DirReader reader =
      isRoot ? platform::DirReader(p.dir) : platform::DirReader(AT_FDCWD, p.dir.c_str(), true);
  if (!reader.ok()) {
    const int err = reader.error();
    if (isRoot || (err != ENOENT && err != ENOTDIR && err != ELOOP))
      AddProblem(eng, p.dir, platform::ErrorText(err));
    return;
  }
  struct stat dirSt;
  if (::fstat(reader.fd(), &dirSt) != 0) {
    AddProblem(eng, p.dir, platform::ErrorText(errno));
    return;
  }
  if (!isRoot && platform::IdOf(dirSt) != p.id) return;  // replaced since it was listed
  if (!s.visitedDirs.insert(platform::IdOf(dirSt)).second) return;
  switch (s.mounts.Check(reader.fd(), dirSt, p.parentDev, isRoot)) {
    case MountRules::Verdict::kEnter:
      break;
    case MountRules::Verdict::kPseudo:
      return;
    case MountRules::Verdict::kOverlayView:
      // Inside the walk the view is passed over quietly: its files are searched under their
      // own names in the layer folders. A root named in it cannot be searched that way.
      if (isRoot)
        AddProblem(eng, p.dir,
                   "not searched: seen through the overlay mounted at " +
                       s.mounts.MountPointOf(dirSt.st_dev) +
                       ", whose layer folder is searched too");
      return;
  }

  const bool everyName = mask == "*.*" || mask == "*";
  reader.forEach([&](const platform::DirEntry& e) {
    if (platform::IsHiddenName(e.name)) return true;
    // Files are tested against the mask before any stat, so names the mask rejects cost
    // nothing.
    if (e.type != DT_UNKNOWN && e.type != DT_REG && e.type != DT_LNK && e.type != DT_DIR)
      return true;
    if (e.type != DT_UNKNOWN && e.type != DT_DIR && !everyName && matchex(e.name, mask) == 0)
      return true;

    Listed l = Classify(reader.fd(), e, true);
    if (l.isDir) {
      const FileId id = platform::IdOf(l.st);
      if (!s.visitedDirs.count(id))
        subdirs.push_back({p.dir + std::string(e.name) + "/", id, dirSt.st_dev});
      return true;
    }
    if (!l.isFile || !l.stated) return true;
    if (e.type == DT_UNKNOWN && !everyName && matchex(e.name, mask) == 0) return true;
    // With links not examined a symbolic link is no file whose contents could be compared.
    if (l.isLink && s.host.DoNotCheck()) return true;

    FINFO info(p.dir + std::string(e.name));
    if (!s.host.DoNotCheck()) {
      if (IsLnkExtension(e.name)) {
        info.Kind = kShortcut;
        info.SetTarget(TrueNameLnk(info.Path()));
      } else if (l.isLink) {
        info.Kind = kSymlink;
        info.SetTarget(TrueNameSoft(info.Path()));
      } else if (IsHardLink(l.st)) {
        info.Kind = kHardLink;  // Target is settled once every name has been seen
      }
    }
    if (info.Kind == kShortcut || info.Kind == kSymlink) {
      struct stat tst;
      info.Size = MyGetFileSize(info.Target(), &tst);
      if (info.Size >= 0) {
        info.Id = platform::IdOf(tst);
        info.MTime = platform::MTimeNs(tst);
        info.CTime = platform::CTimeNs(tst);
      }
    } else {
      info.Size = static_cast<int64_t>(l.st.st_size);
      info.Id = platform::IdOf(l.st);
      info.MTime = platform::MTimeNs(l.st);
      info.CTime = platform::CTimeNs(l.st);
    }
    bool keep = !(s.host.IgnoreLinks() && info.Kind != kPlain);
    if (keep && info.Size == 0 && !s.host.IncludeEmpty()) keep = false;
    if (keep) {
      eng.FileList.push_back(std::move(info));
      ++eng.nTotal;
    }
    if (s.pump.Due()) {
      s.host.SetTotal(eng.nTotal);
      s.host.SetProgress(s.Progress());
      s.pump.Now();
    }
    return !eng.bCancel;
  });
  if (reader.error() != 0) AddProblem(eng, p.dir, platform::ErrorText(reader.error()));
}

}  // namespace

void FindFiles(ScanState& s, const std::string& root) {
  TEngine& eng = s.eng;
  // Folders still to list, the next one last: popping gives the depth-first order of a
  // recursion (a folder's files, then each subfolder's whole tree in listing order) while
  // no folder stays open.
  std::vector<Pending> stack{{root, {}, 0}};
  bool isRoot = true;
  std::vector<Pending> subdirs;
  while (!stack.empty()) {
    Pending p = std::move(stack.back());
    stack.pop_back();
    if (eng.bCancel) return;
    s.host.SetStatus(p.dir);
    std::string mask = s.host.MaskText();
    if (mask.empty()) mask = "*.*";
    if (eng.bCancel) return;

    subdirs.clear();
    ListFolder(s, p, isRoot, mask, subdirs);
    isRoot = false;
    s.host.SetTotal(eng.nTotal);

    if (eng.bCancel) return;
    if (!s.host.SubDirectories()) continue;
    for (auto it = subdirs.rbegin(); it != subdirs.rend(); ++it) stack.push_back(std::move(*it));
  }
}

void ResolveHardLinkTargets(TEngine& eng) {
  std::unordered_map<FileId, std::vector<size_t>, platform::FileIdHash> names;
  for (size_t i = 0; i < eng.FileList.size(); ++i)
    if (eng.FileList[i].Kind == kHardLink) names[eng.FileList[i].Id].push_back(i);
  for (auto& [id, idx] : names) {
    for (size_t i : idx) {
      FINFO& f = eng.FileList[i];
      size_t other = idx.front() != i ? idx.front() : (idx.size() > 1 ? idx[1] : i);
      f.SetTarget(other == i ? f.Path() : eng.FileList[other].Path());
    }
  }
}

}  // namespace tspot::engine
