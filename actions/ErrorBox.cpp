/*
 * Builds the text of an error box and passes it to the host.
 */
#include "actions/ErrorBox.h"
#include "actions/OpResult.h"

namespace tspot::actions {

void ShowError(ActionHost& host, const std::string& text, const OpResult& cause) {
  host.Tell(kErrorCaption, cause.ok() ? text : text + "\n\n" + cause.text);
}

}  // namespace tspot::actions
