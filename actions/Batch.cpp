#include "actions/Batch.h"

#include <optional>
#include <vector>

#include "actions/CloneAction.h"
#include "actions/CopyAction.h"
#include "actions/DeleteAction.h"
#include "actions/DryRun.h"
#include "actions/Journal.h"
#include "actions/LinkActions.h"
#include "actions/Ops.h"
#include "actions/Proof.h"
#include "actions/Protocol.h"

namespace tspot::actions {

std::string BatchQuestion(BatchMode mode, int64_t partialLimit, bool byDigest) {
  const char* phrase = "";
  switch (mode) {
    case BatchMode::Delete:
      phrase = "delete";
      break;
    case BatchMode::Shortcut:
      phrase = "replace with shortcuts";
      break;
    case BatchMode::SymLink:
      phrase = "replace with symbolic links";
      break;
    case BatchMode::HardLink:
      phrase = "replace with hard links";
      break;
    case BatchMode::Copy:
      return "Ready to replace with copies of target files all shortcuts and links?";
    case BatchMode::Clone:
      // The kernel compares every byte before it shares: nothing to add for a partial search.
      return "Ready to share the data of all equal files with the first one of each group?";
    case BatchMode::None:
      break;
  }
  std::string question =
      std::string("Ready to ") + phrase + " all equal files except the first one?";
  if (partialLimit >= 0)
    question += "\n\nThe groups were compared over" + ComparedPart(partialLimit) +
                " only: each file is compared in full with the kept file before it is changed, "
                "and left as it is where they differ.";
  else if (byDigest)
    question +=
        "\n\nSome groups were matched by digests kept from an earlier search, without reading "
        "their files again: each file is compared in full with the kept file before it is "
        "changed, and left as it is where they differ.";
  return question;
}

const char* BatchLabel(BatchMode mode) {
  switch (mode) {
    case BatchMode::Delete:
      return "delete all";
    case BatchMode::Shortcut:
      return "shortcut all";
    case BatchMode::SymLink:
      return "symbolic link all";
    case BatchMode::HardLink:
      return "hard link all";
    case BatchMode::Copy:
      return "copy all";
    case BatchMode::Clone:
      return "clone all";
    case BatchMode::None:
      break;
  }
  return "";
}

void DeleteAllExecute(ActionHost& host, BatchMode mode) {
  if (mode == BatchMode::None) return;
  const engine::TEngine& eng = host.Engine();
  if (host.MessageBox("Warning in Twinspot",
                      BatchQuestion(mode, eng.PartialLimit, eng.nByDigest > 0),
                      Buttons::YesNoSafe) != Answer::Yes)
    return;
  RunBatch(host, mode);
}

BatchResult RunBatch(ActionHost& host, BatchMode mode, bool dryRun) {
  BatchResult result;
  if (mode == BatchMode::None) return result;
  std::optional<ScopedOps> pretend;
  if (dryRun) pretend.emplace(host, DryRunOps());
  host.Own().Clear();
  JournalRun run(host, std::string("Batch: ") + BatchLabel(mode));

  auto& eng = host.Engine();
  eng.bCancel = false;
  host.SetBatchRunning(true);
  host.ClearGroupSelection();
  for (int i = 0; !eng.bCancel && i < host.GroupCount(); ++i) {
    host.SelectGroup(i);
    host.ProcessEvents();
    ++result.groups;
    DoMode(host, mode);
  }
  result.stopped = eng.bCancel;
  eng.bCancel = false;
  host.SetBatchRunning(false);
  return result;
}

bool DoMode(ActionHost& host, BatchMode mode) {
  // Every file but the kept one (in modes 1 to 4 and clone), and never a file under a keep
  // folder: a group whose files all lie under keep folders is left alone.
  const engine::KeepPolicy& policy = host.Engine().Keep;
  std::vector<const engine::FINFO*> rows;
  for (int i = 0; i < host.RowCount(); ++i) rows.push_back(&RowInfo(host, i));
  const int kept = mode == BatchMode::Copy ? -1 : policy.Pick(rows);
  if (mode != BatchMode::Copy && kept < 0) return false;
  bool any = false;
  for (int i = 0; i < host.RowCount(); ++i) {
    const bool act = i != kept && !policy.InKeepFolder(rows[static_cast<size_t>(i)]->Path());
    host.SetRowSelected(i, act);
    any = any || act;
  }
  if (!any) return false;
  switch (mode) {
    case BatchMode::Delete:
      DeleteActionExecute(host);
      break;
    case BatchMode::Shortcut:
      ShorcutActionExecute(host);
      break;
    case BatchMode::SymLink:
      SoftlinkActionExecute(host);
      break;
    case BatchMode::HardLink:
      HardlinkActionExecute(host);
      break;
    case BatchMode::Copy:
      OriginalExecute(host);
      break;
    case BatchMode::Clone:
      CloneActionExecute(host);
      break;
    case BatchMode::None:
      return false;
  }
  return true;
}

}  // namespace tspot::actions
