#include "engine/Scanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <unordered_map>

#include "engine/Mask.h"
#include "platform/CaseFold.h"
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
  bool isDir = false;   // a directory or a symbolic link to one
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
  if (type == DT_UNKNOWN || (type == DT_REG && needStat)) {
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
      if (::fstatat(dirFd, std::string(e.name).c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode))
        l.isDir = true;  // links to directories are entered, never catalogued
      else
        l.isFile = true;  // a link to a file, or dangling
      break;
    }
    default:
      break;  // devices, sockets, FIFOs: never catalogued, never opened
  }
  return l;
}

}  // namespace

void FindFiles(ScanState& s, const std::string& dir) {
  TEngine& eng = s.eng;
  if (eng.bCancel) return;
  s.host.SetStatus(dir);
  std::string mask = s.host.MaskText();
  if (mask.empty()) mask = "*.*";
  const bool everyName = mask == "*.*" || mask == "*";
  if (eng.bCancel) return;

  platform::DirReader reader(dir);
  if (!reader.ok()) return;  // missing, no access: nothing found, no message
  struct stat dirSt;
  if (::fstat(reader.fd(), &dirSt) != 0) return;
  if (!s.visitedDirs.insert(platform::IdOf(dirSt)).second) return;

  std::vector<std::string> subdirs;
  reader.forEach([&](const platform::DirEntry& e) {
    if (platform::IsHiddenName(e.name)) return true;
    // A directory's type is known from the listing; files are tested against the mask before
    // any stat, so names the mask rejects cost nothing.
    if (e.type == DT_DIR) {
      subdirs.emplace_back(e.name);
      return true;
    }
    if (e.type != DT_UNKNOWN && e.type != DT_REG && e.type != DT_LNK) return true;
    if (e.type != DT_UNKNOWN && !everyName && matchex(e.name, mask) == 0) return true;

    Listed l = Classify(reader.fd(), e, true);
    if (l.isDir) {
      subdirs.emplace_back(e.name);
      return true;
    }
    if (!l.isFile || !l.stated) return true;
    if (e.type == DT_UNKNOWN && !everyName && matchex(e.name, mask) == 0) return true;

    FINFO info(dir + std::string(e.name));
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
      // A symbolic link's own entry counts as an empty file when links are not examined.
      info.Size = l.isLink ? 0 : static_cast<int64_t>(l.st.st_size);
      if (!l.isLink) {
        info.Id = platform::IdOf(l.st);
        info.MTime = platform::MTimeNs(l.st);
        info.CTime = platform::CTimeNs(l.st);
      }
    }
    bool keep = !(s.host.IgnoreLinks() && info.Kind != kPlain);
    if (keep && info.Size == 0 && !s.host.IncludeEmpty()) keep = false;
    if (keep) {
      eng.FileList.push_back(std::move(info));
      ++eng.nTotal;
    }
    if (s.pump.Due()) {
      s.host.SetTotal(eng.nTotal);
      s.pump.Now();
    }
    return !eng.bCancel;
  });
  s.host.SetTotal(eng.nTotal);

  if (eng.bCancel) return;
  if (!s.host.SubDirectories()) return;
  for (const auto& name : subdirs) {
    FindFiles(s, dir + name + "/");
    if (eng.bCancel) return;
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
