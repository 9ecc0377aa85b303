// Reading ahead the entries of the files a search will look up: the wanted inodes, in the
// table's order, merged with the table's primary key in one pass.

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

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

void ContentsCache::FreeDigests::operator()(Digest* d) const {
  std::free(d);
}

void ContentsCache::HoldIndexes(size_t indexes) {
  if (indexes <= indexes_) return;
  // A Digest is two integers: zeroed memory is an array of them.
  auto* grown = static_cast<Digest*>(std::calloc(indexes, sizeof(Digest)));
  if (!grown) throw std::bad_alloc();
  if (indexes_) std::memcpy(grown, digests_.get(), indexes_ * sizeof(Digest));
  digests_.reset(grown);
  indexes_ = indexes;
  found_.resize((indexes + 63) / 64);
  stale_.resize((indexes + 63) / 64);
}

bool ContentsCache::WasReadAhead(int64_t fs) {
  std::lock_guard<std::mutex> lock(readAheadMutex_);
  return std::find(readAheadFs_.begin(), readAheadFs_.end(), fs) != readAheadFs_.end();
}

bool ContentsCache::ReadAhead(dev_t dev, const std::string& path, size_t most, size_t indexes,
                              const std::function<bool(CachedFile&, size_t&)>& next) {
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
  HoldIndexes(indexes);
  auto set = [](std::vector<uint64_t>& bits, size_t i, bool on) {
    const uint64_t bit = uint64_t{1} << (i % 64);
    bits[i / 64] = on ? bits[i / 64] | bit : bits[i / 64] & ~bit;
  };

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
  // Of the inode met last: the indexes its entry was kept for (none when it was not), whether
  // it is stale, and its file as its first name was handed out.
  std::vector<size_t> keptFor;
  bool isStale = false;
  Digest digest;
  CachedFile first;
  CachedFile f;
  size_t index = 0, handed = 0, kept = 0;
  while (next(f, index)) {
    ++handed;
    if (index >= indexes) continue;  // not the caller's to hand out: read as not found
    const int64_t ino = static_cast<int64_t>(f.id.ino);
    if (started && ino == last) {
      // Another name of the file met just before: its entry holds only while this name was
      // scanned with the same size and times (the file changed between the two otherwise).
      if (keptFor.empty()) continue;
      if (f.size != first.size || f.mtime != first.mtime || f.ctime != first.ctime) {
        for (size_t k : keptFor) set(found_, k, false);
        kept -= keptFor.size();
        keptFor.clear();
        continue;
      }
    } else {
      last = ino;
      keptFor.clear();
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
      std::memcpy(&digest, sqlite3_column_blob(s, 1), sizeof digest);
      if (sqlite3_column_int64(s, 3) !=
          RowCheck(fs, static_cast<uint64_t>(ino), f.size, f.mtime, f.ctime, digest))
        continue;
      first = f;
      isStale = sqlite3_column_int64(s, 2) < staleBefore;
    }
    digests_[index] = digest;
    set(found_, index, true);
    set(stale_, index, isStale);
    keptFor.push_back(index);
    ++kept;
  }
  if (!Check(rc)) {
    // The look-ups go to the file, one by one; nothing of what was kept is read.
    return false;
  }
  ExpectWrites(handed > kept ? handed - kept : 0);
  std::lock_guard<std::mutex> lock(readAheadMutex_);
  // A second device of the same file system (a bind mount's own device number, ...) adds its
  // files' indexes to the same arrays.
  if (std::find(readAheadFs_.begin(), readAheadFs_.end(), fs) == readAheadFs_.end())
    readAheadFs_.push_back(fs);
  return true;
}

}  // namespace tspot::engine
