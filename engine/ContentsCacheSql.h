#pragma once
// What the contents cache's own source files share: the check of an entry, the clock, and a
// few SQLite helpers. Not for other users of the cache.

#include <sqlite3.h>

#include <cstdint>

#include "engine/ContentsCache.h"

namespace tspot::engine::cachesql {

// The check of an entry: a keyed hash over what it says of the file (file system row, inode,
// size, times) and its digest. A bit changed in any of them (a bad sector that SQLite's own
// structure does not notice, a stray write) makes the entry count as missing: the file is
// read again and the entry written anew. last_seen is left out: it only decides when an
// entry is forgotten.
int64_t RowCheck(int64_t fs, uint64_t ino, int64_t size, int64_t mtime, int64_t ctime,
                 const Digest& digest);

int64_t NowNs();
int64_t NowSeconds();

// A prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  int prepared() const { return rc_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

// SQLite called the file damaged (corrupt, or not a database).
bool IsDamage(int rc);

// The value of `key` in the meta table (0 when missing); SetMeta returns the result code of
// its step (SQLITE_DONE on success).
int64_t MetaValue(sqlite3* db, const char* key);
int SetMeta(sqlite3* db, const char* key, int64_t value);

}  // namespace tspot::engine::cachesql
