#include "actions/CopyAction.h"

#include "actions/ActionRows.h"
#include "actions/ErrorBox.h"
#include "actions/LinkNames.h"
#include "actions/OpResult.h"
#include "actions/Ops.h"
#include "actions/Recheck.h"
#include "actions/SetAside.h"
#include "actions/StepLock.h"
#include "platform/FileSystem.h"

namespace tspot::actions {

using engine::FileRecord;

namespace {

// The file whose contents the copy takes. A hard-linked name is its own source: it is the
// same file as its Target, and stays so even when that other name has gone or changed since.
std::string SourceOf(const FileRecord& item) {
  return item.Kind() == engine::kHardLink ? item.Path() : item.Target();
}

// The file a link stands for must still be the one the search compared, or a copy of it that
// an earlier step of ours put under the name it leads to (`own`).
bool TargetStillSame(const FileRecord& item, const OwnChanges& own) {
  auto st = platform::Stat(SourceOf(item));
  if (!st || !item.Id.valid() || st->st_size != item.Size) return false;
  const platform::FileId now = platform::IdOf(*st);
  if (now == item.Id) return platform::MTimeNs(*st) == item.MTime;
  return own.Replaced(item.Id, now);
}

// Removes a copy this action has just made, when it is still that file.
void DropCopy(const Ops& ops, const std::string& path, const platform::FileId& made) {
  auto st = platform::LStat(path);
  if (st && made.valid() && platform::IdOf(*st) == made) ops.remove(path);
}

}  // namespace

void CopyOriginalSelected(ActionHost& host) {
  if (host.RowCount() == 0) return;
  host.ReleasePreview();

  for (int i = 0; i < host.RowCount(); ++i) {
    if (!host.RowSelected(i)) continue;
    const FileRecord item = RowInfo(host, i);
    if (item.Kind() == engine::kPlain) continue;
    if (!platform::FileExists(SourceOf(item))) continue;
    if (RefuseKeepFolder(host, item.Path())) continue;
    // The file copied from stays as proven until the copy stands and is reported.
    ActionHost::HeldMessages held(host);
    StepLock lock(&item, nullptr);
    if (RefuseChanged(host, item, false)) {
      if (host.PassOverChanged) continue;
      return;
    }
    if (!TargetStillSame(item, host.Own())) {
      ShowError(host, SourceOf(item) + "\nhas changed since the search and was left as it is");
      if (host.PassOverChanged) continue;
      host.StopRequested = true;
      return;
    }

    const std::string& path = item.Path();
    const std::string& target = SourceOf(item);
    const std::string newName = LinkName(path, item.Kind());
    const Ops& ops = host.FileOps();
    platform::FileId made;
    if (!host.StepStarts(Step::Copy, item, nullptr)) return;
    int err;
    if (newName == path) {
      // The copy takes the link's own name in one rename, over the link and nothing else.
      auto own = platform::LStat(path);
      if (!own) {
        ShowError(host, path + "\nno longer exists");
        host.StopRequested = true;
        return;
      }
      platform::FileId link = platform::IdOf(*own);
      err = ops.copy(target, path, &link, &made);
    } else {
      // A shortcut: the copy goes in beside it under a name that must be free, then the
      // shortcut is deleted; if that fails, the copy goes again.
      err = ops.copy(target, newName, nullptr, &made);
    }
    if (err) {
      ShowError(host, "Couldn't copy\n" + target + "\nto\n" + newName, OpResult::From(err));
      host.StopRequested = true;
      return;
    }
    if (newName != path) {
      const bool recycle = host.Recycle();
      if (OpResult res = DelFile(ops, path, recycle); !res.ok()) {
        DropCopy(ops, newName, made);
        ShowError(host, (recycle ? "Couldn't move to the trash\n" : "Couldn't delete\n") + path,
                  res);
        host.StopRequested = true;
        return;
      }
    }
    FileRecord copy(newName);
    copy.Size = item.Size;
    copy.MTime = item.MTime;  // the copy keeps its source's time, as far as the volume can
    copy.Id = made;
    if (auto st = platform::LStat(newName); st && made.valid() && platform::IdOf(*st) == made) {
      copy.MTime = platform::MTimeNs(*st);
      copy.CTime = platform::CTimeNs(*st);
    }
    NoteOwnCTime(host, item.Id);  // the other names of a hard-linked source lost one name
    // Links that led to the name now lead to the copy, which holds the same contents.
    if (newName == path && item.Id.valid() && made.valid())
      host.Own().replacedBy.emplace(item.Id, made);
    UpdateEntry(host, i, engine::kPlain, newName, newName, copy);
    Step step{Step::Copy, path, newName, target};
    step.item = FileOf(item);
    step.trashed = newName != path && host.Recycle();
    if (!host.StepDone(step)) return;
  }
  Epilogue(host);
}

}  // namespace tspot::actions
