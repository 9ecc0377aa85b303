#include "actions/Protocol.h"

#include <sys/stat.h>

#include <cerrno>

#include "actions/Ops.h"
#include "engine/IsEqual.h"
#include "engine/Scanner.h"
#include "platform/CaseFold.h"
#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "platform/Gcc12StringWarning.h"
#include "platform/Mounts.h"

namespace tspot::actions {

using engine::FINFO;

OpResult OpResult::From(int err, const std::string& message) {
  OpResult r;
  r.err = err;
  if (err != 0) r.text = message.empty() ? platform::ErrorText(err) : message;
  return r;
}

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

StepFile FileOf(const engine::FINFO& info) {
  return StepFile{info.Id, info.Size, info.MTime, info.CTime};
}

void ShowErr(ActionHost& host, const std::string& text, const std::string& name,
             const OpResult& result) {
  host.Tell(kErrorCaption, text + name + "\n\n" + result.text);
}

void ShowError(ActionHost& host, const std::string& text) {
  host.Tell(kErrorCaption, text);
}

namespace {
// The folder that holds the name `path` ("/" for a name in the root).
std::string FolderOf(const std::string& path) {
  std::string dir(platform::DirPart(path));
  return dir.empty() ? std::string(".") : dir;
}
}  // namespace

bool CanHoldLinks(const Ops& ops, const std::string& path) {
  return platform::SupportsLinks(ops.fsType(FolderOf(path)));
}

std::string MountPointHolding(const std::string& path) {
  return platform::MountPointOf(FolderOf(path));
}

bool SameFileSystem(const std::string& path, const std::string& other) {
  auto a = platform::Stat(FolderOf(path));
  auto b = platform::Stat(other);
  if (!a || !b) return true;
  return a->st_dev == b->st_dev;
}

bool SameEntry(const std::string& a, const std::string& b) {
  if (platform::BaseName(a) != platform::BaseName(b)) return false;
  auto da = platform::Stat(FolderOf(a));
  auto db = platform::Stat(FolderOf(b));
  return da && db && platform::IdOf(*da) == platform::IdOf(*db);
}

bool RefuseSameEntry(ActionHost& host, const std::string& item, const std::string& kept) {
  if (!SameEntry(item, kept)) return false;
  ShowError(host, item + "\nand\n" + kept + "\nare the same file");
  return true;
}

bool HasLnkExtension(const std::string& path) {
  return platform::EqualsIgnoreCase(platform::Extension(path), ".lnk");
}

std::string LinkName(const std::string& path, int kind) {
  // A name that is only ".lnk" keeps it: dropping it would leave the folder's own name.
  if (kind != engine::kShortcut || !HasLnkExtension(path) || platform::BaseName(path).size() == 4)
    return path;
  return path.substr(0, path.size() - platform::Extension(path).size());
}

std::string ShortcutName(const std::string& path) {
  return HasLnkExtension(path) ? path : path + ".lnk";
}

FINFO& RowInfo(ActionHost& host, int row) {
  return host.Result().FileList.at(static_cast<size_t>(host.RowEntry(row)));
}

bool AllSelected(ActionHost& host) {
  int n = host.RowCount();
  for (int i = 0; i < n; ++i)
    if (!host.RowSelected(i)) return false;
  return true;
}

int FindKeptRow(ActionHost& host) {
  std::vector<const FINFO*> rows;
  for (int i = 0; i < host.RowCount(); ++i)
    rows.push_back(host.RowSelected(i) ? nullptr : &RowInfo(host, i));
  return host.Result().Keep.Pick(rows);
}

bool RefuseKeepFolder(ActionHost& host, const std::string& path) {
  // The folders above the file as they are now: a keep folder reached through a link or a
  // bind mount made since the search is still one.
  if (!host.Result().Keep.InKeepFolderNow(path)) return false;
  ShowError(host, path + "\nis in a folder whose files are always kept, and was left as it is");
  return true;
}

Recheck CheckUnchanged(const FINFO& info, const OwnChanges* ours) {
  auto own = platform::LStat(info.Path());
  if (!own) return Recheck::Vanished;
  std::optional<struct stat> file;
  switch (info.Kind()) {
    case engine::kSymlink:
      if (!S_ISLNK(own->st_mode)) return Recheck::Changed;
      file = platform::Stat(info.Path());
      break;
    case engine::kShortcut: {
      if (!S_ISREG(own->st_mode)) return Recheck::Changed;
      std::string target = engine::TrueNameLnk(info.Path());
      if (!target.empty()) file = platform::Stat(target);
      break;
    }
    default:
      // A real file's name must still hold a regular file (a link put in its place is a
      // change).
      if (!S_ISREG(own->st_mode)) return Recheck::Changed;
      file = own;
      break;
  }
  const bool isLink = info.Kind() == engine::kSymlink || info.Kind() == engine::kShortcut;
  if (!file) {
    // A link whose file we deleted ourselves leads nowhere now, and holds nothing to lose.
    return isLink && ours && ours->deleted.count(info.Id) ? Recheck::Same : Recheck::Changed;
  }
  if (!info.Id.valid()) return Recheck::Changed;
  const platform::FileId now = platform::IdOf(*file);
  if (!(now == info.Id)) {
    // A link whose file we replaced by a link to the kept file leads to the kept file now,
    // which was proven equal to it; the kept file's own check tells whether it changed since.
    if (isLink && ours) {
      if (ours->Replaced(info.Id, now) && file->st_size == info.Size) return Recheck::Same;
    }
    return Recheck::Changed;
  }
  if (file->st_size != info.Size || platform::MTimeNs(*file) != info.MTime) return Recheck::Changed;
  const int64_t ctime = platform::CTimeNs(*file);
  if (ctime != info.CTime) {
    if (!ours) return Recheck::Changed;
    auto it = ours->ctimeAfter.find(now);
    if (it == ours->ctimeAfter.end() || it->second != ctime) return Recheck::Changed;
  }
  return Recheck::Same;
}

bool RefuseChanged(ActionHost& host, const FINFO& info, bool kept) {
  Recheck r = CheckUnchanged(info, &host.Own());
  if (r == Recheck::Same) return false;
  std::string path = info.Path();
  if (kept)
    ShowError(host,
              "The file to keep\n" + path + "\nno longer exists or has changed since the search");
  else if (r == Recheck::Vanished)
    ShowError(host, path + "\nno longer exists");
  else
    ShowError(host, path + "\nhas changed since the search and was left as it is");
  host.bCancel = true;
  return true;
}

void NoteOwnCTime(ActionHost& host, const platform::FileId& id) {
  if (!id.valid()) return;
  for (int i = 0; i < host.RowCount(); ++i) {
    const FINFO& f = RowInfo(host, i);
    if (!(f.Id == id)) continue;
    auto st = platform::Stat(engine::ContentName(f));
    if (st && platform::IdOf(*st) == id) {
      host.Own().ctimeAfter[id] = platform::CTimeNs(*st);
      return;
    }
  }
}

void NoteOwnStep(ActionHost& host, const FINFO& item, const FINFO& kept, bool deleted) {
  OwnChanges& own = host.Own();
  if (item.Id.valid() && IsTrueFile(item.Kind())) {
    if (deleted)
      own.deleted.insert(item.Id);
    else if (kept.Id.valid())
      own.replacedBy.emplace(item.Id, kept.Id);
  }
  NoteOwnCTime(host, item.Id);
  NoteOwnCTime(host, kept.Id);
}

void UpdateEntry(ActionHost& host, int row, int kind, const std::string& newPath,
                 const std::string& target, const FINFO& standsFor) {
  FINFO& f = RowInfo(host, row);
  f.SetKind(kind);
  f.SetPath(newPath);
  f.SetTarget(target);
  f.Id = standsFor.Id;
  f.Size = standsFor.Size;
  f.MTime = standsFor.MTime;
  f.CTime = standsFor.CTime;
  host.SetRowImage(row, kind);
  host.SetRowCaption(row, newPath);
}

void Epilogue(ActionHost& host) {
  if (host.AutoAdvance())
    host.NextGroup();
  else
    host.Refresh();
}

}  // namespace tspot::actions
