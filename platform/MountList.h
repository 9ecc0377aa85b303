#pragma once
// The layer folders of an overlay mount, from its super options as /proc/self/mountinfo lists
// them (platform/MountInfo reads the table).

#include <string>
#include <string_view>
#include <vector>

namespace tspot::platform {

// The folders an overlay mount is made of, from its super options: each lower folder
// ("lowerdir=" split at unescaped ":", "lowerdir+=", "datadir+="), then "upperdir=" and
// "workdir=". Paths unescaped, in that order; empty for options of another file system.
std::vector<std::string> OverlayLayers(std::string_view superOptions);

}  // namespace tspot::platform
