#include "actions/ActionHost.h"

#include "actions/Journal.h"
#include "actions/Protocol.h"

namespace tspot::actions {

bool ActionHost::StepDone(const Step& step) {
  bool ok = true;
  if (journal_ && !ops_.pretend) {
    std::string error;
    if (journal_->Record(step, &error) != 0) {
      ok = false;
      Tell(kErrorCaption, "Couldn't write the action journal:\n" + error + "\n\n" + step.path +
                              "\nwas changed, but the change cannot be undone. The action stops "
                              "here.");
      Engine().bCancel = true;
    }
  }
  ItemDone(step);
  return ok;
}

void ActionHost::Tell(const std::string& caption, const std::string& text) {
  if (holding_)
    held_.emplace_back(caption, text);
  else
    MessageBox(caption, text, Buttons::Ok);
}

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

}  // namespace tspot::actions
