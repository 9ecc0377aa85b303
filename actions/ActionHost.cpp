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
      MessageBox(kErrorCaption,
                 "Couldn't write the action journal:\n" + error + "\n\n" + step.path +
                     "\nwas changed, but the change cannot be undone. The action stops here.",
                 Buttons::Ok);
      Engine().bCancel = true;
    }
  }
  ItemDone(step);
  return ok;
}

}  // namespace tspot::actions
