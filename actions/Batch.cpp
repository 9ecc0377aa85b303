#include "actions/Batch.h"

#include <optional>
#include <unordered_set>
#include <vector>

#include "actions/ActionRows.h"
#include "actions/CloneAction.h"
#include "actions/CopyAction.h"
#include "actions/DeleteAction.h"
#include "actions/DryRun.h"
#include "actions/ErrorBox.h"
#include "actions/Journal.h"
#include "actions/LinkActions.h"
#include "actions/Ops.h"
#include "actions/Proof.h"
#include "actions/Recheck.h"
#include "platform/Gcc12StringWarning.h"

namespace tspot::actions {

std::string BatchQuestion(BatchMode mode, int64_t partialLimit, bool byDigest, bool saved) {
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
  if (saved)
    question +=
        "\n\nThe groups come from a saved result: each file is compared in full with the kept "
        "file before it is changed, and left as it is where it changed since or they differ.";
  else if (partialLimit >= 0)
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

bool ConfirmBatch(ActionHost& host, BatchMode mode) {
  if (mode == BatchMode::None) return false;
  const engine::SearchResult& eng = host.Result();
  return host.MessageBox(
             "Warning in Twinspot",
             BatchQuestion(mode, eng.PartialLimit, eng.DigestGroupCount > 0, eng.FromSavedResult),
             Buttons::YesNoSafe) == Answer::Yes;
}

void RunBatchAction(ActionHost& host, BatchMode mode) {
  if (ConfirmBatch(host, mode)) RunBatch(host, mode);
}

namespace {

// Checks that listing group row `row` showed the group the search found there, and none of
// the files an earlier group of this batch was acted on with. A listing looks at the files
// again: a file changed since the search drops out, and when the group's first file did, the
// listing may show the next group of the list in its place. Returns false, having said which
// group was left alone and why, when the group must not be acted on; otherwise names each
// file of the group left out because it changed (and so left as it is), and returns true.
bool ListedAsFound(ActionHost& host, int anchor, const std::unordered_set<int>& handled) {
  const engine::SearchResult& eng = host.Result();
  const auto& list = eng.FileRecords;
  const int n = static_cast<int>(list.size());
  std::unordered_set<int> rows;
  for (int r = 0; r < host.RowCount(); ++r) rows.insert(host.RowEntry(r));
  if (anchor < 0 || anchor >= n) {
    // Nothing to check it by but the files acted on already.
    for (int e : rows)
      if (handled.count(e)) return false;
    return true;
  }
  // The group the search found at the row: its entries (when the finder's records cover the
  // catalogue), or at least its first file.
  const bool records = eng.GroupOf.size() == static_cast<size_t>(n);
  const int g = records ? eng.GroupOf[static_cast<size_t>(anchor)] : -1;
  const std::vector<int> expected = eng.RecordedGroupOf(anchor);
  const std::unordered_set<int> expectedSet(expected.begin(), expected.end());
  bool shown = !rows.empty();
  bool anyExpected = false;
  for (int e : rows) {
    if (handled.count(e)) shown = false;
    const bool member = expectedSet.count(e) > 0;
    anyExpected = anyExpected || member;
    // An entry of another group of the search: the listing went on to a later group.
    if (!member && g >= 0 && eng.GroupOf[static_cast<size_t>(e)] >= 0) shown = false;
  }
  if (g < 0) anyExpected = rows.count(anchor) > 0;
  if (!anyExpected) shown = false;

  if (!shown) {
    std::string text =
        "The group of\n" + list[static_cast<size_t>(anchor)].Path() + "\nwas left as it is:";
    TSPOT_GCC12_STRING_WARNING_OFF  // see platform/Gcc12StringWarning.h
    for (int e : expected)
      if (!rows.count(e) || handled.count(e))
        text += "\n" + list[static_cast<size_t>(e)].Path() + "\n" +
                (handled.count(e) ? std::string("was acted on with another group")
                                  : WhyNotListed(host, list[static_cast<size_t>(e)]));
    TSPOT_GCC12_STRING_WARNING_ON
    ShowError(host, text);
    return false;
  }
  for (int e : expected) {
    if (rows.count(e)) continue;
    const engine::FileRecord& f = list[static_cast<size_t>(e)];
    // A file gone since holds nothing to leave alone; one that changed is named.
    if (CheckUnchanged(f, &host.Own()) == Recheck::Changed)
      ShowError(host, f.Path() + "\nhas changed since the search and was left as it is");
  }
  return true;
}

}  // namespace

BatchResult RunBatch(ActionHost& host, BatchMode mode, bool dryRun) {
  if (mode == BatchMode::None) return {};
  BatchRun batch(host, mode, dryRun);
  while (batch.Step()) {
  }
  return batch.Finish();
}

BatchRun::BatchRun(ActionHost& host, BatchMode mode, bool dryRun) : host_(host), mode_(mode) {
  if (dryRun) pretend_.emplace(host, DryRunOps());
  host.Own().Clear();
  run_.emplace(host, std::string("Batch: ") + BatchLabel(mode));
  host.StopRequested = false;
  host.SetBatchRunning(true);
  host.ClearGroupSelection();
}

BatchRun::~BatchRun() {
  Finish();
}

bool BatchRun::Step() {
  if (finished_ || mode_ == BatchMode::None || host_.StopRequested || next_ >= host_.GroupCount())
    return false;
  const int i = next_++;
  const int anchor = host_.GroupAnchor(i);
  host_.SelectGroup(i);
  ++result_.groups;
  if (!ListedAsFound(host_, anchor, handled_)) {
    ++result_.leftAlone;
    return true;
  }
  for (int r = 0; r < host_.RowCount(); ++r) handled_.insert(host_.RowEntry(r));
  DoMode(host_, mode_);
  return true;
}

BatchResult BatchRun::Finish() {
  if (finished_) return result_;
  finished_ = true;
  result_.stopped = host_.StopRequested;
  host_.StopRequested = false;
  host_.SetBatchRunning(false);
  run_.reset();      // the journal run ends (its pending step settled) before...
  pretend_.reset();  // ...the host's own file calls come back
  return result_;
}

bool DoMode(ActionHost& host, BatchMode mode) {
  // Every file but the kept one (in modes 1 to 4 and clone), and never a file under a keep
  // folder: a group whose files all lie under keep folders is left alone.
  const engine::KeepPolicy& policy = host.Result().Keep;
  std::vector<const engine::FileRecord*> rows;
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
      DeleteSelected(host);
      break;
    case BatchMode::Shortcut:
      ShortcutSelected(host);
      break;
    case BatchMode::SymLink:
      SymlinkSelected(host);
      break;
    case BatchMode::HardLink:
      HardLinkSelected(host);
      break;
    case BatchMode::Copy:
      CopyOriginalSelected(host);
      break;
    case BatchMode::Clone:
      CloneSelected(host);
      break;
    case BatchMode::None:
      return false;
  }
  return true;
}

}  // namespace tspot::actions
