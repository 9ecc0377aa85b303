// The entries of one file system read into memory, and their index by inode.

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/ContentsCache.h"
#include "engine/ContentsCacheSql.h"

namespace tspot::engine {

using namespace cachesql;

void ContentsCache::FsTable::Index() {
  start.clear();
  if (rows.empty()) return;
  // The store orders inodes as signed numbers: one past 2^63 comes first.
  auto byIno = [](const Row& a, const Row& b) { return a.ino < b.ino; };
  if (!std::is_sorted(rows.begin(), rows.end(), byIno)) std::sort(rows.begin(), rows.end(), byIno);
  low = rows.front().ino;
  const uint64_t span = rows.back().ino - low;
  // About two rows per slice.
  shift = 0;
  while ((span >> shift) > rows.size() / 2 + 1) ++shift;
  const size_t slices = static_cast<size_t>(span >> shift) + 1;
  start.assign(slices + 1, 0);
  size_t r = 0;
  for (size_t k = 0; k <= slices; ++k) {
    while (r < rows.size() && ((rows[r].ino - low) >> shift) < k) ++r;
    start[k] = static_cast<uint32_t>(r);
  }
}

const ContentsCache::Row* ContentsCache::FsTable::Find(uint64_t ino) const {
  if (rows.empty() || ino < low || ((ino - low) >> shift) + 1 >= start.size()) return nullptr;
  const size_t k = static_cast<size_t>((ino - low) >> shift);
  const auto first = rows.begin() + start[k], last = rows.begin() + start[k + 1];
  auto it = std::lower_bound(first, last, ino, [](const Row& r, uint64_t i) { return r.ino < i; });
  return it != last && it->ino == ino ? &*it : nullptr;
}

const ContentsCache::FsTable* ContentsCache::LoadTable(int64_t fs, sqlite3* db) {
  std::lock_guard<std::mutex> lock(tablesMutex_);
  auto [it, isNew] = tables_.try_emplace(fs);
  FsTable& t = it->second;
  if (!isNew) return t.loaded ? &t : nullptr;
  if (expected_ == 0) return nullptr;
  // Reading more rows than this costs more than the look-ups it saves.
  const size_t most = 4 * expected_;
  Statement s(db,
              "SELECT ino, size, mtime, ctime, digest, last_seen, row_check FROM contents WHERE "
              "fs = ? ORDER BY ino LIMIT ?");
  int rc = s.prepared();
  bool tooMany = false;
  if (rc == SQLITE_OK) {
    sqlite3_bind_int64(s.get(), 1, fs);
    sqlite3_bind_int64(s.get(), 2, static_cast<int64_t>(most) + 1);
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      if (t.rows.size() == most) {
        tooMany = true;  // look up file by file instead
        rc = SQLITE_DONE;
        break;
      }
      if (sqlite3_column_bytes(s.get(), 4) != static_cast<int>(sizeof(Digest))) continue;
      Row r;
      r.ino = static_cast<uint64_t>(sqlite3_column_int64(s.get(), 0));
      r.size = sqlite3_column_int64(s.get(), 1);
      r.mtime = sqlite3_column_int64(s.get(), 2);
      r.ctime = sqlite3_column_int64(s.get(), 3);
      std::memcpy(&r.digest, sqlite3_column_blob(s.get(), 4), sizeof r.digest);
      r.lastSeen = sqlite3_column_int64(s.get(), 5);
      // An entry that fails its check is left out: its file is read again.
      if (sqlite3_column_int64(s.get(), 6) !=
          RowCheck(fs, r.ino, r.size, r.mtime, r.ctime, r.digest))
        continue;
      t.rows.push_back(r);
    }
    t.loaded = rc == SQLITE_DONE && !tooMany;
  }
  Check(rc);
  if (!t.loaded) {
    t.rows.clear();
    t.rows.shrink_to_fit();
    return nullptr;
  }
  t.rows.shrink_to_fit();
  t.Index();
  return &t;
}

}  // namespace tspot::engine
