#include "platform/MountList.h"

#include "platform/MountInfo.h"

namespace tspot::platform {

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
