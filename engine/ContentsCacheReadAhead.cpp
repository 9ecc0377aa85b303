// Reading ahead the entries of the files a search will look up: the wanted inodes, in the
// table's order, merged with the table's primary key in one pass.

#include <sqlite3.h>

#include <cstring>
#include <mutex>

#include "engine/ContentsCache.h"
#include "engine/ContentsCacheSql.h"

namespace tspot::engine {

using namespace cachesql;

namespace {

// Rows stepped over before the pass searches the index afresh for the next wanted inode: a
// step reads the next row of a page already at hand, a search descends the tree again.
constexpr int kStepsBeforeSeek = 16;
// The pass reads each page once, in order: it keeps few of them.
constexpr int64_t kReadAheadPageCache = 1 << 20;

}  // namespace

bool ContentsCache::ReadAhead(dev_t dev, const std::string& path, size_t most,
                              const std::function<bool(CachedFile&)>& next) {
  if (Damaged()) return false;
  const std::string ident = Identity(dev, path);
  if (ident.empty()) return false;
  sqlite3* db = Connect(0, kReadAheadPageCache);
  if (!db) return false;
  // Closed, and the read transaction ended, after the statements below are finalized.
  struct Closer {
    sqlite3* db;
    bool inTransaction = false;
    ~Closer() {
      if (inTransaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close_v2(db);
    }
  } closer{db};
  Statement fsRow(db, "SELECT id FROM filesystems WHERE ident = ?");
  Statement scan(db,
                 "SELECT ino, digest, last_seen, row_check FROM contents "
                 "WHERE fs = ? AND ino >= ? ORDER BY ino");
  if (!Check(fsRow.prepared()) || !Check(scan.prepared())) return false;
  // One snapshot for the whole pass.
  if (!Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr))) return false;
  closer.inTransaction = true;

  sqlite3_bind_text(fsRow.get(), 1, ident.c_str(), static_cast<int>(ident.size()), SQLITE_STATIC);
  int rc = sqlite3_step(fsRow.get());
  if (!Check(rc)) return false;
  // Nothing of this file system in the cache yet: Reader::Find does not look further.
  if (rc != SQLITE_ROW) {
    ExpectWrites(most);
    return true;
  }
  const int64_t fs = sqlite3_column_int64(fsRow.get(), 0);
  FsTable t;
  t.loaded = true;
  t.rows.reserve(most);

  sqlite3_stmt* s = scan.get();
  const int64_t staleBefore = NowSeconds() - kTouchAfter;
  bool on = false;  // the scan stands on a row, whose inode is `at`
  int64_t at = 0;
  auto step = [&] {
    rc = sqlite3_step(s);
    on = rc == SQLITE_ROW;
    if (on) at = sqlite3_column_int64(s, 0);
  };
  auto seek = [&](int64_t ino) {
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, fs);
    sqlite3_bind_int64(s, 2, ino);
    step();
  };
  bool started = false;
  int64_t last = 0;
  // Of the inode met last: whether a row was taken for it (and a stale mark), and its file as
  // its first name was handed out.
  bool taken = false, markedStale = false;
  CachedFile first;
  CachedFile f;
  while (next(f)) {
    const int64_t ino = static_cast<int64_t>(f.id.ino);
    if (started && ino == last) {
      // Another name of the file met just before: its row holds only while this name was
      // scanned with the same size and times (the file changed between the two otherwise).
      if (taken && (f.size != first.size || f.mtime != first.mtime || f.ctime != first.ctime)) {
        t.rows.pop_back();
        if (markedStale) t.stale.pop_back();
        taken = markedStale = false;
      }
      continue;
    }
    last = ino;
    taken = markedStale = false;
    if (!started) {
      seek(ino);
      started = true;
    } else if (on && at < ino) {
      for (int k = 0; on && at < ino && k < kStepsBeforeSeek; ++k) step();
      if (on && at < ino) seek(ino);
    }
    if (!on) break;  // past the last entry of the file system, or an error (below)
    if (at != ino) continue;
    // Kept only when its check holds for the file as the scan saw it (the check is over the
    // size and times too).
    if (sqlite3_column_bytes(s, 1) != static_cast<int>(sizeof(Digest))) continue;
    Row r;
    r.ino = static_cast<uint64_t>(ino);
    std::memcpy(&r.digest, sqlite3_column_blob(s, 1), sizeof r.digest);
    if (sqlite3_column_int64(s, 3) != RowCheck(fs, r.ino, f.size, f.mtime, f.ctime, r.digest))
      continue;
    t.rows.push_back(r);
    taken = true;
    first = f;
    if (sqlite3_column_int64(s, 2) < staleBefore) {
      t.stale.push_back(r.ino);
      markedStale = true;
    }
  }
  if (!Check(rc)) return false;  // the look-ups go to the file, one by one
  ExpectWrites(most > t.rows.size() ? most - t.rows.size() : 0);
  // The room reserved and not filled is not given back: a copy to fit would hold the rows
  // twice at the peak of the search, and pages never written take no memory.
  std::lock_guard<std::mutex> lock(tablesMutex_);
  auto [it, isNew] = tables_.try_emplace(fs, std::move(t));
  if (!isNew) {
    // A second device of the same file system (a bind mount's own device number, ...).
    std::vector<Row>& rows = it->second.rows;
    rows.insert(rows.end(), t.rows.begin(), t.rows.end());
    it->second.stale.insert(it->second.stale.end(), t.stale.begin(), t.stale.end());
    it->second.loaded = true;
  }
  it->second.Index();
  return true;
}

}  // namespace tspot::engine
