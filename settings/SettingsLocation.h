#pragma once
// Where the settings file lives.

#include <string>

namespace tspot::settings {

// The per-user configuration folder: $XDG_CONFIG_HOME when it holds an absolute path, else
// $HOME/.config (the home folder from the password database when HOME is unset or empty).
// Empty when neither can be determined.
std::string ConfigHome();

// The settings file of a program in `exeDir`: `exeDir`/tspot.ini when that file exists (a
// portable installation), else ConfigHome()/Orlivane/tspot.ini. In the second case the folder
// Orlivane (and the configuration folder itself) is created when missing, private to the
// user; a failure there is not reported, the later save simply fails. Empty when no
// configuration folder can be determined.
std::string DefaultSettingsPath(const std::string& exeDir);

}  // namespace tspot::settings
