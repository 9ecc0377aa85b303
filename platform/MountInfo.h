#pragma once
// The one reader of /proc/self/mountinfo. Depends on the standard library only, so that
// kinview can compile it on its own (kinview links nothing of tspot).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tspot::platform {

// One line of mountinfo; the text fields unescaped (bytes).
struct MountEntry {
  uint64_t id = 0;           // the mount's id, as statx() reports it in stx_mnt_id
  std::string root;          // the folder of the file system mounted there ("/" for all)
  std::string point;         // where it is mounted
  std::string fstype;        // e.g. "ext4", "tmpfs", "overlay"
  std::string source;        // e.g. "/dev/sda1", "overlay"
  std::string superOptions;  // e.g. "rw,lowerdir=/a,upperdir=/b,workdir=/c"
  // The super options as listed, still escaped: a comma or colon inside a value is told from
  // a separator only there (see OverlayLayers).
  std::string superOptionsListed;
  unsigned major = 0, minor = 0;  // the device numbers of files on this mount (their st_dev)
};

// Undoes the octal escapes ("\040" for a space, "\134" for a backslash, ...) of a mountinfo
// field. A backslash not followed by three octal digits of a byte value (at most \377) stays
// as it is.
std::string UnescapeMountField(std::string_view field);

// Parses the text of a mountinfo file, in its order (of mounts stacked on one point, the last
// is the visible one). Lines that do not parse are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The mounts this process sees; empty when /proc/self/mountinfo cannot be read.
std::vector<MountEntry> ReadMountInfo();

}  // namespace tspot::platform
