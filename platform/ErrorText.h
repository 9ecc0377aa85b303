#pragma once
#include <string>

namespace tspot::platform {
// The system's text for an errno value (strerror_r), e.g. "Permission denied".
std::string ErrorText(int errnum);
}  // namespace tspot::platform
