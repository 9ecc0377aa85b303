#pragma once
// The mounts this process sees, read from /proc/self/mountinfo (by platform/MountInfo, which
// kinview compiles on its own), and lookups in them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MountInfo.h"

namespace tspot::kinview {

// id (as statx() reports it in stx_mnt_id), point, fstype, ...
using Mount = platform::MountEntry;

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

}  // namespace tspot::kinview
