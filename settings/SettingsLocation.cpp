/*
 * Picks the settings path by looking for a file beside the program first and falling back to the
 * user's configuration folder, which is created only on that second route.
 */
#include "settings/SettingsLocation.h"

#include "platform/FileSystem.h"
#include "platform/UserFolders.h"

namespace tspot::settings {

namespace {

constexpr const char* kFileName = "tspot.ini";
constexpr const char* kFolderName = "Orlivane";

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string DefaultSettingsPath(const std::string& exeDir) {
  if (!exeDir.empty()) {
    std::string beside = WithoutTrailingSlashes(exeDir);
    // For "/opt/app/" this gives "/opt/app/tspot.ini"; the root stays "/" after stripping and must
    // not gain a second slash.
    beside += beside == "/" ? kFileName : std::string("/") + kFileName;
    if (platform::FileExists(beside)) return beside;
  }
  std::string config = platform::ConfigHome();
  if (config.empty()) return {};
  std::string folder = (config == "/" ? config : config + "/") + kFolderName;
  platform::MakePrivateFolders(folder);
  return folder + "/" + kFileName;
}

}  // namespace tspot::settings
