#pragma once
// Where the settings file lives.

#include <string>

namespace tspot::settings {

// The settings file of a program in `exeDir`: `exeDir`/tspot.ini when that file exists (a
// portable installation), else platform::ConfigHome()/Orlivane/tspot.ini. In the second case the
// folder Orlivane (and the configuration folder itself) is created when missing, private to the
// user; a failure there is not reported, the later save simply fails. Empty when no
// configuration folder can be determined.
std::string DefaultSettingsPath(const std::string& exeDir);

}  // namespace tspot::settings
