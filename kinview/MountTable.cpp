/*
 * Keeps the mount entries in the order they were listed and answers both lookups by a linear scan;
 * the pointers returned point into the table's own vector, so the table must outlive them.
 */
#include "kinview/MountTable.h"

namespace tspot::kinview {

MountTable MountTable::Read() {
  MountTable table;
  table.mounts_ = platform::ReadMountInfo();
  return table;
}

MountTable MountTable::Parse(std::string_view text) {
  MountTable table;
  table.mounts_ = platform::ParseMountInfo(text);
  return table;
}

const Mount* MountTable::byId(uint64_t id) const {
  for (const Mount& m : mounts_)
    if (m.id == id) return &m;
  return nullptr;
}

const Mount* MountTable::holding(std::string_view path) const {
  const Mount* best = nullptr;
  for (const Mount& m : mounts_) {
    const std::string_view p = m.point;
    bool contains;
    // "/" already ends in its slash: the general test would look for another at index 1, where
    // "/home" has "h".
    if (p == "/")
      contains = !path.empty() && path[0] == '/';
    else
      contains =
          path.substr(0, p.size()) == p && (path.size() == p.size() || path[p.size()] == '/');
    if (contains && (!best || p.size() >= best->point.size())) best = &m;
  }
  return best;
}

}  // namespace tspot::kinview
