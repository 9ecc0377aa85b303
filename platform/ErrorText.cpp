#include "platform/ErrorText.h"

#include <cstring>

namespace tspot::platform {
std::string ErrorText(int errnum) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not live in buf.
  const char* s = ::strerror_r(errnum, buf, sizeof buf);
  return s ? std::string(s) : std::string("Unknown error ") + std::to_string(errnum);
}
}  // namespace tspot::platform
