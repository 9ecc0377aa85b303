// The entries of one file system read ahead into memory, and their index by inode.

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/ContentsCache.h"
#include "engine/ContentsCacheSql.h"

namespace tspot::engine {

using namespace cachesql;

// Sorts the rows and cuts their inode range into equal slices, so that Find searches only a few
// rows. start[k] is the first row of slice k or later, and start[k + 1] ends it. It must run again
// after rows changes.
void ContentsCache::FsTable::Index() {
  start.clear();
  if (rows.empty()) return;
  // The store orders inodes as signed numbers: one past 2^63 comes first.
  auto byIno = [](const Row& a, const Row& b) { return a.ino < b.ino; };
  if (!std::is_sorted(rows.begin(), rows.end(), byIno)) std::sort(rows.begin(), rows.end(), byIno);
  if (!std::is_sorted(stale.begin(), stale.end())) std::sort(stale.begin(), stale.end());
  low = rows.front().ino;
  const uint64_t span = rows.back().ino - low;
  // About two rows per slice.
  shift = 0;
  while ((span >> shift) > rows.size() / 2 + 1) ++shift;
  // Inodes 100, 110, 120 and 130 span 30; the limit is 3, so shift becomes 3 and there are 4
  // slices, with start = 0, 1, 2, 3, 4.
  const size_t slices = static_cast<size_t>(span >> shift) + 1;
  start.assign(slices + 1, 0);
  size_t r = 0;
  for (size_t k = 0; k <= slices; ++k) {
    while (r < rows.size() && ((rows[r].ino - low) >> shift) < k) ++r;
    start[k] = static_cast<uint32_t>(r);
  }
}

const ContentsCache::Row* ContentsCache::FsTable::Find(uint64_t ino) const {
  // ino < low comes first, since the unsigned subtraction would wrap. In the example above, 140
  // falls in slice 5 and is refused.
  if (rows.empty() || ino < low || ((ino - low) >> shift) + 1 >= start.size()) return nullptr;
  const size_t k = static_cast<size_t>((ino - low) >> shift);
  const auto first = rows.begin() + start[k], last = rows.begin() + start[k + 1];
  auto it = std::lower_bound(first, last, ino, [](const Row& r, uint64_t i) { return r.ino < i; });
  return it != last && it->ino == ino ? &*it : nullptr;
}

// Relies on the order Index gives to stale.
bool ContentsCache::FsTable::IsStale(uint64_t ino) const {
  return std::binary_search(stale.begin(), stale.end(), ino);
}

// The lock covers only the look-up: the table is read after it is released, so a loaded one must
// stay in place and unchanged meanwhile.
const ContentsCache::FsTable* ContentsCache::TableOf(int64_t fs) {
  std::lock_guard<std::mutex> lock(tablesMutex_);
  auto it = tables_.find(fs);
  return it != tables_.end() && it->second.loaded ? &it->second : nullptr;
}

}  // namespace tspot::engine
