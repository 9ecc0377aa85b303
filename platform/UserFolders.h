#pragma once
// The user's own folders: home, configuration and cache, and making private folders.

#include <string>

namespace tspot::platform {

// $HOME when set and not empty, else the home folder from the password database; empty when
// neither is known.
std::string HomeDir();

// The per-user configuration folder: $XDG_CONFIG_HOME when it holds an absolute path, else
// $HOME/.config (the home folder from the password database when HOME is unset or empty).
// Empty when neither can be determined.
std::string ConfigHome();

// The per-user cache folder: $XDG_CACHE_HOME when it holds an absolute path, else
// $HOME/.cache (as ConfigHome). Empty when neither can be determined.
std::string CacheHome();

// Creates `path` and the missing folders above it (mkdir -p), each new one private to the user
// (0700). A failure is not reported: whoever then writes there fails and says so.
void MakePrivateFolders(const std::string& path);

}  // namespace tspot::platform
