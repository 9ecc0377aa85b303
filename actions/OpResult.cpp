/*
 * Builds an OpResult from an errno value; zero leaves the text empty, whatever the message.
 */
#include "actions/OpResult.h"

#include "platform/ErrorText.h"

namespace tspot::actions {

OpResult OpResult::From(int err, const std::string& message) {
  OpResult r;
  r.err = err;
  if (err != 0) r.text = message.empty() ? platform::ErrorText(err) : message;
  return r;
}

}  // namespace tspot::actions
