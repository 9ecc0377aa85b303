#include "actions/DeleteAction.h"

#include <optional>
#include <vector>

#include "actions/ActionRows.h"
#include "actions/ErrorBox.h"
#include "actions/LinkNames.h"
#include "actions/OpResult.h"
#include "actions/Proof.h"
#include "actions/Recheck.h"
#include "actions/SetAside.h"
#include "actions/StepLock.h"
#include "platform/FileSystem.h"
#include "platform/Gcc12StringWarning.h"

namespace tspot::actions {

using engine::FileRecord;

namespace {

// True when some selected row is a real file and no unselected row is: after the deletion the
// group's contents would be left only in links, if anywhere.
bool LeavesNoTrueFile(ActionHost& host) {
  bool selectedTrue = false;
  for (int i = 0; i < host.RowCount(); ++i) {
    if (!IsTrueFile(RowInfo(host, i).Kind())) continue;
    if (!host.RowSelected(i)) return false;
    selectedTrue = true;
  }
  return selectedTrue;
}

// Takes out the rows of files already gone, highest first, so that the list shows what is
// on disk.
void RemoveRows(ActionHost& host, const std::vector<int>& rows) {
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) host.RemoveRow(*it);
}

}  // namespace

void DeleteSelected(ActionHost& host) {
  if (host.RowCount() == 0) return;
  if (AllSelected(host) || LeavesNoTrueFile(host)) {
    if (host.MessageBox("Warning", "Ready to delete ALL FILES?", Buttons::YesNoSafe) != Answer::Yes)
      return;
  }
  host.ReleasePreview();

  // The file that stays, when there is one, must still be there for the deletion to be safe.
  int keptRow = FindKeptRow(host);
  std::optional<FileRecord> kept;
  if (keptRow >= 0) kept = RowInfo(host, keptRow);

  std::vector<int> deleted;
  for (int i = 0; i < host.RowCount(); ++i) {
    if (!host.RowSelected(i)) continue;
    const FileRecord item = RowInfo(host, i);
    // From the proof to the report, no other process of ours changes the item or the kept
    // file; the boxes of this step wait until the files are let go.
    ActionHost::HeldMessages held(host);
    StepLock lock(&item, kept ? &*kept : nullptr);
    // With a file to keep, the item must be proven a copy of it; when the user chose to
    // delete every file of the group, it need only be what the search saw.
    Proof proof = Proof::Proven;
    if (kept)
      proof = ProveCopy(host, item, *kept);
    else if (RefuseKeepFolder(host, item.Path()))
      proof = Proof::Refused;
    else if (RefuseChanged(host, item, false))
      proof = host.PassOverChanged ? Proof::Refused : Proof::Stop;
    if (proof == Proof::Refused) continue;
    if (proof == Proof::Stop) {
      RemoveRows(host, deleted);
      return;
    }
    const bool recycle = host.UseTrash();
    platform::TrashEntry where;
    if (!host.StepStarts(Step::Delete, item, kept ? &*kept : nullptr))
      return RemoveRows(host, deleted);
    if (OpResult res = DelFile(host.FileOps(), item.Path(), recycle, &where); !res.ok()) {
      ShowError(host,
                (recycle ? "Couldn't move to the trash\n" : "Couldn't delete\n") + item.Path(),
                res);
      RemoveRows(host, deleted);
      host.StopRequested = true;
      return;
    }
    deleted.push_back(i);
    if (kept) NoteOwnStep(host, item, *kept, true);
    Step step{Step::Delete, item.Path(), item.Path(), {}};
    step.item = FileOf(item);
    if (kept) {
      step.kept = kept->Path();
      step.keptFile = FileOf(*kept);
    }
    step.trashed = recycle;
    step.trash = where;
    if (!host.StepDone(step)) {
      RemoveRows(host, deleted);
      return;
    }
  }
  RemoveRows(host, deleted);
  Epilogue(host);
}

void OpenContainingFolder(ActionHost& host) {
  for (int i = 0; i < host.RowCount(); ++i) {
    if (!host.RowSelected(i)) continue;
    const std::string path = RowInfo(host, i).Path();
    std::string folder(platform::DirPart(path));
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    TSPOT_GCC12_STRING_WARNING_OFF  // see platform/Gcc12StringWarning.h
    if (folder.empty()) folder = ".";
    TSPOT_GCC12_STRING_WARNING_ON
    host.OpenFolder(folder, path);
  }
  if (host.AutoAdvance()) host.NextGroup();
}

}  // namespace tspot::actions
