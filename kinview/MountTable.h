#pragma once
// The mounts this process sees, read from /proc/self/mountinfo.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tspot::kinview {

struct Mount {
  uint64_t id = 0;     // the mount's id, as statx() reports it in stx_mnt_id
  std::string point;   // where it is mounted, unescaped (bytes)
  std::string fstype;  // e.g. "ext4", "tmpfs", "overlay"
};

class MountTable {
 public:
  // Reads /proc/self/mountinfo; empty when it cannot be read.
  static MountTable Read();
  // Parses the text of a mountinfo file. Lines that do not parse are skipped.
  static MountTable Parse(std::string_view text);

  const std::vector<Mount>& mounts() const { return mounts_; }

  // The mount with this id, or nullptr.
  const Mount* byId(uint64_t id) const;
  // The mount whose point is the longest leading run of whole components of an absolute,
  // resolved path; of mounts stacked on one point the last listed (the visible one).
  const Mount* holding(std::string_view path) const;

 private:
  std::vector<Mount> mounts_;
};

// Undoes the octal escapes ("\040" for a space, "\134" for a backslash, ...) of a mountinfo
// field. A backslash not followed by three octal digits stays as it is.
std::string UnescapeMountField(std::string_view field);

}  // namespace tspot::kinview
