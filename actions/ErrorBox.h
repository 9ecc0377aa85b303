#pragma once
// The boxes an action reports a failure or a refusal in.

#include <string>

#include "actions/ActionHost.h"
#include "actions/OpResult.h"

namespace tspot::actions {

inline constexpr const char* kErrorCaption = "Error in Echoframe";
// The caption of a box that reports a step done with something left over (a backup kept).
inline constexpr const char* kWarningCaption = "Warning in Twinspot";

// An error box (caption kErrorCaption, OK) with `text`; when `cause` is a failure, a blank
// line and the system's text of it follow, e.g. "Couldn't delete\n/a/x\n\nPermission denied".
void ShowError(ActionHost& host, const std::string& text, const OpResult& cause = {});

}  // namespace tspot::actions
