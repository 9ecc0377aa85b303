#include "actions/LinkActions.h"

#include <sys/stat.h>

#include "actions/ActionRows.h"
#include "actions/ErrorBox.h"
#include "actions/FileSystemChecks.h"
#include "actions/LinkNames.h"
#include "actions/OpResult.h"
#include "actions/Ops.h"
#include "actions/Proof.h"
#include "actions/Recheck.h"
#include "actions/SetAside.h"
#include "actions/StepLock.h"
#include "platform/FileSystem.h"

namespace tspot::actions {

using engine::FileRecord;

namespace {

// What sets the three replacements apart.
struct Replacement {
  int kind;  // the kind created; rows already of this kind are passed over
  Step::Op op;
  const char* failText;
  bool sameDrive;   // the new name must be on the kept file's file system
  bool needsLinks;  // the new name's volume must hold links
};

constexpr Replacement kHard{engine::kHardLink, Step::HardLink, "Couldn't create hard link to\n",
                            true, true};
constexpr Replacement kSoft{engine::kSymlink, Step::SymLink, "Couldn't create symbolic link to\n",
                            false, true};
constexpr Replacement kShortcut{engine::kShortcut, Step::Shortcut, "Couldn't create shortcut to\n",
                                false, false};

int Create(const Ops& ops, const Replacement& r, const std::string& keptPath,
           const std::string& newName) {
  switch (r.kind) {
    case engine::kHardLink:
      return ops.hardLink(keptPath, newName);
    case engine::kSymlink:
      return ops.symLink(keptPath, newName);
    default:
      return ops.shortcut(keptPath, newName);
  }
}

// True when `path` already is another hard-linked name of the kept file: two directory
// entries (not one reached by two paths) of one file with more than one name. (A file with a
// single name seen under two paths is one entry, or a bind mount; the proof refuses those.)
bool AlreadyLinked(const std::string& path, const std::string& keptPath) {
  auto own = platform::LStat(path);
  auto kept = platform::LStat(keptPath);
  return own && kept && S_ISREG(own->st_mode) && own->st_nlink > 1 &&
         platform::IdOf(*own) == platform::IdOf(*kept) && !SameEntry(path, keptPath);
}

void RunReplacement(ActionHost& host, const Replacement& r) {
  if (host.RowCount() == 0) return;
  if (AllSelected(host)) return;
  int keptRow = FindKeptRow(host);
  if (keptRow < 0) {
    ShowError(host, "Couldn't find a true file to link to");
    host.StopRequested = true;
    return;
  }
  // The kept row is never selected, so the loop never changes it; a copy of its record
  // stays valid whatever the host does with the list.
  const FileRecord kept = RowInfo(host, keptRow);
  const std::string& keptPath = kept.Path();
  host.ReleasePreview();

  for (int i = 0; i < host.RowCount(); ++i) {
    if (!host.RowSelected(i)) continue;
    const FileRecord item = RowInfo(host, i);
    if (item.Kind() == r.kind) continue;
    const std::string& path = item.Path();

    if (r.kind == engine::kHardLink && AlreadyLinked(path, keptPath)) {
      // Nothing changes on disk, so nothing is journaled.
      Step step{r.op, path, path, keptPath};
      step.item = FileOf(item);
      step.kept = keptPath;
      step.keptFile = FileOf(kept);
      step.alreadyLinked = true;
      host.ItemDone(step);
      continue;
    }
    if (r.sameDrive && !SameFileSystem(path, keptPath)) {
      ShowError(host, path + "\nand\n" + keptPath + "\nare not on the same file system");
      continue;
    }
    if (r.needsLinks) {
      // Known before anything is touched: the volume's type, or a probe once per volume. A
      // hard link goes on the kept file's volume, which the item's shares (checked above).
      const std::string why =
          LinkRefusal(host.FileOps(), r.sameDrive ? keptPath : path, r.kind == engine::kHardLink);
      if (!why.empty()) {
        ShowError(host, why);
        continue;
      }
    }
    // From the proof to the report, no other process of ours changes either file; the boxes
    // of this step wait until the files are let go.
    ActionHost::HeldMessages held(host);
    StepLock lock(&item, &kept);
    const Proof proof = ProveCopy(host, item, kept);
    if (proof == Proof::Refused) continue;
    if (proof == Proof::Stop) return;

    const Ops& ops = host.FileOps();
    if (!host.StepStarts(r.op, item, &kept)) return;
    std::string backup;
    if (OpResult res = RenFile(ops, path, false, backup); !res.ok()) {
      ShowError(host, "Couldn't rename\n" + path + "\nto\n" + BackupName(path), res);
      host.StopRequested = true;
      return;
    }
    const std::string newName =
        r.kind == engine::kShortcut ? ShortcutName(path) : LinkName(path, item.Kind());
    if (int err = Create(ops, r, keptPath, newName)) {
      // The file goes back under its own name before anything is said: a report that cannot
      // be written (or a box left open) must not leave it under its backup name.
      const OpResult restored = RenFile(ops, path, true, backup);
      host.StopRequested = true;
      ShowError(host, r.failText + (r.kind == engine::kShortcut ? path : newName),
                OpResult::From(err));
      if (!restored.ok())
        ShowError(host, "Couldn't restore\n" + path + "\nfrom\n" + backup, restored);
      return;
    }
    // The replacement stands; a backup that cannot be discarded stays beside it under its
    // backup name, and the user is told that the file was replaced and where the backup is.
    const bool recycle = host.Recycle();
    Step step{r.op, path, newName, keptPath};
    step.item = FileOf(item);
    step.kept = keptPath;
    step.keptFile = FileOf(kept);
    // The replaced file's own data: gone for good, or in the trash at the entry the journal
    // records.
    step.trashed = recycle;
    if (OpResult res = DelFile(ops, backup, recycle, &step.trash); !res.ok()) {
      step.trashed = false;
      step.backupLeft = backup;
      host.Tell(kWarningCaption, path + "\nwas replaced, but its backup could not be " +
                                     (recycle ? "moved to the trash" : "deleted") +
                                     " and stays at\n" + backup + "\n\n" + res.text);
    }
    // A shortcut is no link to the kept file's data: links that led to the item's name now
    // lead nowhere (or to the shortcut file), as after a deletion.
    NoteOwnStep(host, item, kept, r.kind == engine::kShortcut);
    UpdateEntry(host, i, r.kind, newName, keptPath, kept);
    if (!host.StepDone(step)) return;
  }
  Epilogue(host);
}

}  // namespace

void HardLinkSelected(ActionHost& host) {
  RunReplacement(host, kHard);
}

void SymlinkSelected(ActionHost& host) {
  RunReplacement(host, kSoft);
}

void ShortcutSelected(ActionHost& host) {
  RunReplacement(host, kShortcut);
}

}  // namespace tspot::actions
