#include "actions/LinkNames.h"

#include "platform/CaseFold.h"
#include "platform/FileSystem.h"

namespace tspot::actions {

bool HasLnkExtension(const std::string& path) {
  return platform::EqualsIgnoreCase(platform::Extension(path), ".lnk");
}

std::string LinkName(const std::string& path, int kind) {
  // A name that is only ".lnk" keeps it: dropping it would leave the folder's own name.
  if (kind != engine::kShortcut || !HasLnkExtension(path) || platform::BaseName(path).size() == 4)
    return path;
  return path.substr(0, path.size() - platform::Extension(path).size());
}

std::string ShortcutName(const std::string& path) {
  return HasLnkExtension(path) ? path : path + ".lnk";
}

}  // namespace tspot::actions
