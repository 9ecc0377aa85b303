#include "platform/MountList.h"

#include <sys/sysmacros.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Mounts.h"

namespace tspot::platform {

std::vector<MountEntry> ReadMountList() {
  std::vector<MountEntry> out;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    // id parent major:minor root mount-point options [optional fields...] - type source super
    std::istringstream ls(line);
    std::string id, parent, devno, root, mnt, opts, field;
    if (!(ls >> id >> parent >> devno >> root >> mnt >> opts)) continue;
    while (ls >> field && field != "-") {
    }
    if (field != "-") continue;
    MountEntry e;
    std::string source;
    if (!(ls >> e.fsType >> source)) continue;
    ls >> e.superOptions;
    const size_t colon = devno.find(':');
    if (colon == std::string::npos) continue;
    e.dev = ::makedev(std::strtoul(devno.c_str(), nullptr, 10),
                      std::strtoul(devno.c_str() + colon + 1, nullptr, 10));
    e.mountPoint = UnescapeMountField(mnt);
    out.push_back(std::move(e));
  }
  return out;
}

namespace {

// Splits a "lowerdir=" value at each ":" that no backslash escapes ("\:" is a colon of a
// name); "::" (data-only layers follow) gives no empty entry.
void SplitLowerDirs(std::string_view value, std::vector<std::string>& out) {
  std::string cur;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ':') {
      cur += ':';
      ++i;
    } else if (value[i] == ':') {
      if (!cur.empty()) out.push_back(UnescapeMountField(cur));
      cur.clear();
    } else {
      cur += value[i];
    }
  }
  if (!cur.empty()) out.push_back(UnescapeMountField(cur));
}

}  // namespace

std::vector<std::string> OverlayLayers(std::string_view options) {
  std::vector<std::string> lower, rest;
  // Commas inside a value are written as octal escapes, so each comma ends an option.
  size_t start = 0;
  while (start <= options.size()) {
    size_t end = options.find(',', start);
    if (end == std::string_view::npos) end = options.size();
    const std::string_view opt = options.substr(start, end - start);
    auto value = [&](std::string_view key) -> std::string_view {
      return opt.substr(0, key.size()) == key ? opt.substr(key.size()) : std::string_view();
    };
    if (auto v = value("lowerdir="); !v.empty())
      SplitLowerDirs(v, lower);
    else if (auto v2 = value("lowerdir+="); !v2.empty())
      lower.push_back(UnescapeMountField(v2));
    else if (auto v3 = value("datadir+="); !v3.empty())
      lower.push_back(UnescapeMountField(v3));
    else if (auto v4 = value("upperdir="); !v4.empty())
      rest.push_back(UnescapeMountField(v4));
    else if (auto v5 = value("workdir="); !v5.empty())
      rest.push_back(UnescapeMountField(v5));
    start = end + 1;
  }
  lower.insert(lower.end(), rest.begin(), rest.end());
  return lower;
}

}  // namespace tspot::platform
