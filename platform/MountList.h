#pragma once
// The mounts of this process as /proc/self/mountinfo lists them: device, mount point, type
// and the file system's own options; and the layer folders of an overlay mount.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace tspot::platform {

struct MountEntry {
  dev_t dev = 0;             // the st_dev of files on this mount
  std::string mountPoint;    // unescaped
  std::string fsType;        // e.g. "ext4", "proc", "overlay"
  std::string superOptions;  // as listed (escaped), e.g. "rw,lowerdir=/a:/b,upperdir=/u"
};

// Every mount, in the order listed; empty when the table cannot be read.
std::vector<MountEntry> ReadMountList();

// The folders an overlay mount is made of, from its super options: each lower folder
// ("lowerdir=" split at unescaped ":", "lowerdir+=", "datadir+="), then "upperdir=" and
// "workdir=". Paths unescaped, in that order; empty for options of another file system.
std::vector<std::string> OverlayLayers(std::string_view superOptions);

}  // namespace tspot::platform
