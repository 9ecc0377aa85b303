#pragma once
// The outcome of one file operation of an action, with the system's text of a failure.

#include <string>

namespace tspot::actions {

// The outcome of one file operation: errno 0 on success; otherwise `text` is the system's
// explanation, taken when the call failed (GIO's own text for the trash).
struct OpResult {
  int err = 0;
  std::string text;
  bool ok() const { return err == 0; }
  static OpResult From(int err, const std::string& message = {});
};

}  // namespace tspot::actions
