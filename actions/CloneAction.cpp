#include "actions/CloneAction.h"

#include <algorithm>
#include <cerrno>

#include "actions/ActionRows.h"
#include "actions/ErrorBox.h"
#include "actions/FileSystemChecks.h"
#include "actions/LinkNames.h"
#include "actions/OpResult.h"
#include "actions/Proof.h"
#include "actions/Recheck.h"
#include "actions/StepLock.h"
#include "platform/Dedupe.h"

namespace tspot::actions {

using engine::FileRecord;

int CloneSupport(const std::string& path) {
  return platform::DedupeSupport(path);
}

namespace {

// Errors of a share request that concern the one file: a Btrfs file without copy-on-write
// (chattr +C) against one with it (EINVAL), an immutable or append-only file (EPERM), a file
// this user may not write (EACCES), a running program (ETXTBSY).
bool RefusedFileOnly(int err) {
  return err == EINVAL || err == EPERM || err == EACCES || err == ETXTBSY;
}

}  // namespace

void CloneSelected(ActionHost& host) {
  if (host.RowCount() == 0 || AllSelected(host)) return;
  const int keptRow = FindKeptRow(host);
  if (keptRow < 0) {
    ShowError(host, "Couldn't find a true file to share data with");
    host.StopRequested = true;
    return;
  }
  const FileRecord kept = RowInfo(host, keptRow);
  const std::string& keptPath = kept.Path();
  const Ops& ops = host.FileOps();
  host.ReleasePreview();
  if (int err = ops.shareSupport(keptPath)) {
    ShowError(host, "Couldn't share data on the volume of\n" + keptPath, OpResult::From(err));
    host.StopRequested = true;
    return;
  }

  for (int i = 0; i < host.RowCount(); ++i) {
    if (!host.RowSelected(i)) continue;
    const FileRecord item = RowInfo(host, i);
    if (!IsTrueFile(item.Kind())) continue;
    const std::string& path = item.Path();
    if (!SameFileSystem(path, keptPath)) {
      ShowError(host, path + "\nand\n" + keptPath + "\nare not on the same file system");
      continue;
    }
    ActionHost::HeldMessages held(host);
    StepLock lock(&item, &kept);
    const Proof proof = ProveCopy(host, item, kept);
    if (proof == Proof::Refused) continue;
    if (proof == Proof::Stop) return;

    Step step{Step::Clone, path, path, keptPath};
    step.item = FileOf(item);
    step.kept = keptPath;
    step.keptFile = FileOf(kept);
    // What the file holds twice now, by the extent maps; files that hold nothing twice (all
    // shared already, no data blocks, data inline in metadata) are left alone and reported so.
    // Nothing changes on disk for them, so nothing is journaled.
    const platform::ShareGain before = platform::SharingGain(keptPath, path);
    if (before.known && (before.inlineData || before.unshared == 0)) {
      step.alreadyShared = !before.inlineData && before.data > 0;
      step.nothingToGain = !step.alreadyShared;
      host.ItemDone(step);
      continue;
    }
    int64_t shared = 0;
    if (!host.StepStarts(Step::Clone, item, &kept)) return;
    const int err = ops.share(keptPath, path, &shared);
    if (err == platform::kRangeDiffers) {
      // The kernel compared the bytes under its lock: the file is not a copy (any more).
      ShowError(host, path + "\ndiffers from the kept file and was left as it is");
      continue;
    }
    if (err != 0) {
      ShowError(host, "Couldn't share the data of\n" + path + "\nwith\n" + keptPath,
                OpResult::From(err));
      // A file the kernel will not share (no copy-on-write for it, immutable, not ours to
      // write) is one refused item; anything else stops the action.
      if (RefusedFileOnly(err)) continue;
      host.StopRequested = true;
      return;
    }
    NoteOwnCTime(host, item.Id);
    NoteOwnCTime(host, kept.Id);
    // The space freed is what the file no longer holds apart from the kept file: the kernel's
    // count takes in holes, and blocks shared already. A dry run frees what it would share.
    if (ops.pretend) {
      step.bytes = before.known ? before.unshared : shared;
    } else if (before.known) {
      const platform::ShareGain after = platform::SharingGain(keptPath, path);
      step.bytes = after.known ? std::max<int64_t>(0, before.unshared - after.unshared) : 0;
    } else {
      step.bytes = shared;
    }
    if (!host.StepDone(step)) return;
  }
  Epilogue(host);
}

}  // namespace tspot::actions
