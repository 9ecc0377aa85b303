/*
 * Turns the journal's records into a plan of steps to take back, words that plan as a question,
 * and carries it out. LastRun picks the newest run that still has unsettled steps and sorts each
 * record into a kind; the question and RunUndo both go by that kind, so what the user is told and
 * what is attempted rest on one classification. RunUndo passes each record to the matching
 * function of UndoSteps and appends the outcome as an "undo" record. LastRun reads those records
 * back the next time, which is how a partly failed undo resumes with its failed steps alone.
 */
#include "actions/Undo.h"

#include <ctime>
#include <map>
#include <set>
#include <utility>

#include "actions/UndoSteps.h"
#include "platform/Gcc12StringWarning.h"

namespace tspot::actions {

namespace {

// The intent test comes first because an intent carries an op like a finished step, but nothing
// says how it ended. For the rest the op decides, then what is known of the trash: a "hardlink"
// record with a trashFile is Replaced, one without is Separate.
UndoStep::Kind KindOf(const JournalLine& rec) {
  const std::string op = rec.Str("op");
  if (rec.Str("type") == "intent") return UndoStep::Interrupted;
  if (op == "delete") {
    if (!rec.Bool("trashed")) return UndoStep::Lost;
    return rec.Str("trashFile").empty() ? UndoStep::TrashUnknown : UndoStep::FromTrash;
  }
  if (op == "copy") return UndoStep::Kept;
  if (op == "move") return UndoStep::Moved;
  if (op == "copyinto") return UndoStep::CopiedInto;
  // A clone is Separate even if its record names a trash file: it is undone in place, on the file
  // itself.
  if (op != "clone" && !rec.Str("trashFile").empty()) return UndoStep::Replaced;
  return UndoStep::Separate;
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

using StepKey = std::pair<std::string, int64_t>;  // run, seq

}  // namespace

int UndoPlan::Count(UndoStep::Kind kind) const {
  int n = 0;
  for (const auto& s : steps) n += s.kind == kind ? 1 : 0;
  return n;
}

// Two passes are needed because records that settle a step come after it in the journal: the first
// pass gathers them over all runs, the second picks the run and its steps.
std::optional<UndoPlan> LastRun(const Journal::Contents& journal) {
  std::set<std::string> undone;
  std::set<StepKey> settled, outcome;
  for (const auto& rec : journal.records) {
    const std::string type = rec.Str("type");
    if (type == "undone") undone.insert(rec.Str("run"));
    // A step restored, or left for good, is not taken again; one that failed is.
    if (type == "undo" && rec.Str("result") != "failed")
      settled.insert({rec.Str("run"), rec.Int("seq")});
    // An abandoned step has an outcome too, so its intent is not offered as Interrupted; the
    // second pass takes no "abandoned" records, so such a step leaves the plan altogether.
    if (type == "step" || type == "abandoned") outcome.insert({rec.Str("run"), rec.Int("seq")});
  }
  // Newest run first. A run whose steps are all settled gives an empty plan and the search goes on
  // to the run before it, even without an "undone" record.
  for (auto head = journal.records.rbegin(); head != journal.records.rend(); ++head) {
    if (head->Str("type") != "run" || undone.count(head->Str("run"))) continue;
    UndoPlan plan;
    plan.run = head->Str("run");
    plan.action = head->Str("action");
    plan.from = head->Str("from");
    plan.time = head->Int("time");
    // Backwards, so that a step that built on the result of an earlier one is taken back before
    // it.
    for (auto it = journal.records.rbegin(); it != journal.records.rend(); ++it) {
      const std::string type = it->Str("type");
      if (it->Str("run") != plan.run || (type != "step" && type != "intent")) continue;
      const StepKey key{plan.run, it->Int("seq")};
      if (settled.count(key)) continue;
      // An intent whose outcome follows is told by the outcome.
      if (type == "intent" && outcome.count(key)) continue;
      plan.steps.push_back({KindOf(*it), *it});
    }
    if (!plan.steps.empty()) return plan;
  }
  return std::nullopt;
}

// An Interrupted step counts as a possible change, since only the disk can tell, when the undo
// runs, whether there is anything to do.
bool UndoChangesSomething(const UndoPlan& plan) {
  for (const auto& s : plan.steps)
    if (s.kind != UndoStep::Lost && s.kind != UndoStep::TrashUnknown && s.kind != UndoStep::Kept)
      return true;
  return false;
}

std::string RunTitle(const UndoPlan& plan) {
  char when[64] = "";
  // The journal's time is in nanoseconds: 1500000000999999999 becomes 1500000000 seconds, the
  // fraction being dropped. If the conversion to local time fails, `when` stays empty and the
  // title simply shows no time.
  const time_t secs = static_cast<time_t>(plan.time / 1000000000);
  struct tm local;
  if (localtime_r(&secs, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  return plan.action + " (" + plan.from + ", " + when + ", " +
         Plural(static_cast<int>(plan.steps.size()), "file", "files") + ")";
}

// A kind with no steps adds no line. One FromTrash and three Lost steps give "1 file comes back
// from the trash." and "3 files were deleted for good and cannot come back."
std::string UndoQuestion(const UndoPlan& plan) {
  std::string q = "Undo " + RunTitle(plan) + "?\n";
  TSPOT_GCC12_STRING_WARNING_OFF  // see platform/Gcc12StringWarning.h
  if (int n = plan.Count(UndoStep::FromTrash))
    q += "\n" + Plural(n, "file comes", "files come") + " back from the trash.";
  if (int n = plan.Count(UndoStep::Replaced))
    q += "\n" + Plural(n, "file replaced by a link comes", "files replaced by links come") +
         " back from the trash.";
  if (int n = plan.Count(UndoStep::Separate))
    q += "\n" + Plural(n, "link or clone becomes", "links or clones become") +
         " again a separate file with the kept file's contents.";
  if (int n = plan.Count(UndoStep::Moved))
    q += "\n" + (n == 1 ? std::string("1 file moved goes back to where it was.")
                        : std::to_string(n) + " files moved go back to where they were.");
  if (int n = plan.Count(UndoStep::CopiedInto))
    q += "\n" + Plural(n, "copy", "copies") + " made in the reference folder " +
         (n == 1 ? "is" : "are") + " removed (left alone when changed since).";
  if (int n = plan.Count(UndoStep::Interrupted))
    q += "\n" + Plural(n, "step was", "steps were") +
         " begun with no outcome recorded; what the disk holds decides.";
  if (int n = plan.Count(UndoStep::Lost))
    q += "\n" + Plural(n, "file was", "files were") + " deleted for good and cannot come back.";
  if (int n = plan.Count(UndoStep::TrashUnknown))
    q += "\n" + Plural(n, "file", "files") +
         " went to the trash at a place that is not known; restore them from the trash.";
  if (int n = plan.Count(UndoStep::Kept))
    q += "\n" + Plural(n, "copy", "copies") + " of link targets stay as they are.";
  TSPOT_GCC12_STRING_WARNING_ON
  q += "\n\nNothing is overwritten: a name taken since, or anything that is no longer what the "
       "action made, is reported and left alone.";
  return q;
}

// Each step is carried out, then journaled, then reported, so `report` hears of a step only after
// the attempt to record it. One failed step does not stop the others; a journal that takes no
// record does.
UndoResult RunUndo(const UndoPlan& plan, Journal* journal, const Ops& ops,
                   const std::function<void(const UndoOutcome&)>& report) {
  UndoResult result;
  for (const UndoStep& step : plan.steps) {
    UndoOutcome out;
    bool never = false;  // a step no undo can take back, as the plan said
    switch (step.kind) {
      case UndoStep::FromTrash:
        out = UndoFromTrash(step.record, ops);
        break;
      case UndoStep::Separate:
        out = UndoSeparate(step.record, ops);
        break;
      case UndoStep::Replaced:
        out = UndoReplaced(step.record, ops);
        break;
      case UndoStep::Interrupted:
        out = UndoInterrupted(step.record, ops);
        break;
      case UndoStep::Moved:
        out = UndoMoved(step.record, ops);
        break;
      case UndoStep::CopiedInto:
        out = UndoCopiedInto(step.record, ops);
        break;
      case UndoStep::Lost:
        // forGood is set here as well, but `never` is tested before it below, so these steps count
        // as "cannot" and not as "gone".
        out = {step.record.Str("path"), false, true, "deleted for good; it cannot come back"};
        never = true;
        break;
      case UndoStep::TrashUnknown:
        out = {step.record.Str("path"), false, true,
               "its place in the trash is not known; restore it from the trash"};
        never = true;
        break;
      case UndoStep::Kept:
        out = {step.record.Str("newPath"), false, true, "a copy of the link's target; it stays"};
        never = true;
        break;
    }
    (out.done ? result.done : never ? result.cannot : out.forGood ? result.gone : result.left) += 1;
    if (journal) {
      JournalLine rec;
      rec.Set("type", "undo");
      rec.Set("run", plan.run);
      rec.SetInt("seq", step.record.Int("seq"));
      rec.SetInt("time", Journal::Now());
      rec.Set("path", out.path);
      // "failed" is the one result LastRun does not treat as settled; the other three take the
      // step out of later plans. The run and seq set above are the key it looks the step up by.
      rec.Set("result", out.done ? "restored" : never ? "cannot" : out.forGood ? "gone" : "failed");
      if (!out.text.empty()) rec.Set("note", out.text);
      // Going on would change files with no trace of it in the journal. This step has already been
      // tried and counted, so it is still reported before the stop, and the run is not marked
      // undone.
      if (journal->Append(rec, &result.journalError) != 0) {
        report(out);
        return result;
      }
    }
    report(out);
  }
  // Steps that failed are left for a later undo: the run is not undone until none is left.
  if (journal && result.left == 0) {
    JournalLine rec;
    rec.Set("type", "undone");
    rec.Set("run", plan.run);
    rec.SetInt("time", Journal::Now());
    // Should this record fail, later plans come out the same: each step already has an "undo"
    // record other than "failed", so LastRun finds nothing left in the run and passes over it.
    journal->Append(rec, &result.journalError);
  }
  return result;
}

}  // namespace tspot::actions
