#include "actions/CloneAction.h"

#include "actions/Proof.h"
#include "actions/Protocol.h"
#include "platform/Dedupe.h"

namespace tspot::actions {

using engine::FINFO;

int CloneSupport(const std::string& path) {
  return platform::DedupeSupport(path);
}

void CloneActionExecute(ActionHost& host) {
  auto& eng = host.Engine();
  if (host.RowCount() == 0 || AllSelected(host)) return;
  const int keptRow = FindKeptRow(host);
  if (keptRow < 0) {
    ShowError(host, "Couldn't find a true file to share data with");
    eng.bCancel = true;
    return;
  }
  const FINFO kept = RowInfo(host, keptRow);
  const std::string& keptPath = kept.Path();
  const Ops& ops = host.FileOps();
  host.ReleasePreview();
  if (int err = ops.shareSupport(keptPath)) {
    ShowErr(host, "Couldn't share data on the volume of\n", keptPath, OpResult::From(err));
    eng.bCancel = true;
    return;
  }

  for (int i = 0; i < host.RowCount(); ++i) {
    if (!host.RowSelected(i)) continue;
    const FINFO item = RowInfo(host, i);
    if (!IsTrueFile(item.Kind())) continue;
    const std::string& path = item.Path();
    if (!SameDrive(path, keptPath)) {
      ShowError(host, path + "\nand\n" + keptPath + "\nare not in the same drive");
      continue;
    }
    const Proof proof = ProveCopy(host, item, kept);
    if (proof == Proof::Refused) continue;
    if (proof == Proof::Stop) return;

    Step step{Step::Clone, path, path, keptPath};
    step.item = FileOf(item);
    step.kept = keptPath;
    step.keptFile = FileOf(kept);
    if (platform::SharesExtents(keptPath, path)) {
      // Nothing changes on disk, so nothing is journaled.
      step.alreadyShared = true;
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
      ShowErr(host, "Couldn't share the data of\n", path + "\nwith\n" + keptPath,
              OpResult::From(err));
      eng.bCancel = true;
      return;
    }
    NoteOwnCTime(host, item.Id);
    NoteOwnCTime(host, kept.Id);
    step.bytes = shared;
    if (!host.StepDone(step)) return;
  }
  Epilogue(host);
}

}  // namespace tspot::actions
