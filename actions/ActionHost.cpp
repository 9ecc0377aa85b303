/*
 * Brackets each step's change on disk with journal records: StepStarts writes the intent before
 * it, StepDone the outcome after it. If a write fails, the user is told, StopRequested is set and
 * the action gets false. Without a journal, or with pretend file calls, nothing is written, but
 * StepDone still counts and reports the step. Tell queues its boxes while a HeldMessages lives.
 */
#include "actions/ActionHost.h"

#include "actions/ActionRows.h"
#include "actions/ErrorBox.h"
#include "actions/Journal.h"
#include "actions/LinkNames.h"

namespace tspot::actions {

bool ActionHost::StepDone(const Step& step) {
  bool ok = true;
  if (journal_ && !ops_.pretend) {
    std::string error;
    if (journal_->Record(step, &error) != 0) {
      ok = false;
      Tell(kErrorCaption, "Couldn't write the action journal:\n" + error + "\n\n" + step.path +
                              "\nwas changed; the journal holds it only as begun, which an undo "
                              "checks against the disk. The action stops here.");
      StopRequested = true;
    }
  }
  // Counted and reported even when the record failed, since the change is already made.
  ++stepsReported_;
  ItemDone(step);
  return ok;
}

void ActionHost::Tell(const std::string& caption, const std::string& text) {
  if (holding_)
    held_.emplace_back(caption, text);
  else
    MessageBox(caption, text, Buttons::Ok);
}

// outer_ is read before the body sets holding_, so of nested holders only the outermost shows the
// boxes.
ActionHost::HeldMessages::HeldMessages(ActionHost& host) : host_(host), outer_(!host.holding_) {
  host_.holding_ = true;
}

ActionHost::HeldMessages::~HeldMessages() {
  if (!outer_) return;
  host_.holding_ = false;
  auto held = std::move(host_.held_);
  host_.held_.clear();
  for (const auto& [caption, text] : held) host_.MessageBox(caption, text, Buttons::Ok);
}

bool ActionHost::StepStarts(Step::Op op, const engine::FileRecord& item,
                            const engine::FileRecord* kept, const std::string& newPath) {
  if (!journal_ || ops_.pretend) return true;
  const std::string& path = item.Path();
  Step step{op, path, path, {}};
  switch (op) {
    case Step::HardLink:
    case Step::SymLink:
      step.newPath = LinkName(path, item.Kind());
      break;
    case Step::Shortcut:
      step.newPath = ShortcutName(path);
      break;
    case Step::Copy:
      step.newPath = LinkName(path, item.Kind());
      // A hard link is itself a name of the data, so its own path is the source; other kinds are
      // copied from their target.
      step.target = item.Kind() == engine::kHardLink ? path : item.Target();
      break;
    case Step::Move:
      step.newPath = newPath;
      break;
    case Step::CopyInto:
      step.newPath = newPath;
      step.target = path;
      break;
    case Step::Delete:
    case Step::Clone:
      break;
  }
  step.item = FileOf(item);
  if (kept) {
    step.kept = kept->Path();
    step.keptFile = FileOf(*kept);
    // With a kept file, this replaces the source a Copy was given above.
    if (op != Step::Delete && op != Step::Move && op != Step::CopyInto) step.target = step.kept;
  }
  std::string error;
  if (journal_->Intent(step, &error) == 0) return true;
  Tell(kErrorCaption, "Couldn't write the action journal:\n" + error + "\n\n" + path +
                          "\nwas not changed. The action stops here.");
  StopRequested = true;
  return false;
}

}  // namespace tspot::actions
