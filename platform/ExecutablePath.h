#pragma once
// Where the running program lives.

#include <string>

namespace tspot::platform {

// The path of the running program (from /proc/self/exe); empty when it cannot be read.
std::string ExecutablePath();

// Its folder, without a trailing "/" ("/" for a program in the root folder); empty when the
// path cannot be read.
std::string ExecutableDir();

}  // namespace tspot::platform
