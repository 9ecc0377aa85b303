/*
 * Gives the look-ups and the writer one way to check an entry, tell the time, recognise a damaged
 * database and keep named numbers in the meta table. RowCheck runs when an entry is written and
 * again when it is looked up, so both sides must pass the same fields in the same units. Nothing
 * is kept between calls.
 */
#include "engine/ContentsCacheSql.h"

#include <xxhash.h>

#include <chrono>

namespace tspot::engine::cachesql {

int64_t RowCheck(int64_t fs, uint64_t ino, int64_t size, int64_t mtime, int64_t ctime,
                 const Digest& digest) {
  constexpr uint64_t kKey = 0x7473706f74636865ull;  // "tspotche"
  // Seven whole words leave no padding to hash. Their order is part of what is stored: changed,
  // older entries no longer match.
  uint64_t words[7] = {static_cast<uint64_t>(fs),
                       ino,
                       static_cast<uint64_t>(size),
                       static_cast<uint64_t>(mtime),
                       static_cast<uint64_t>(ctime),
                       digest.lo,
                       digest.hi};
  return static_cast<int64_t>(XXH3_64bits_withSeed(words, sizeof words, kKey));
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t NowSeconds() {
  return NowNs() / 1'000'000'000;
}

bool IsDamage(int rc) {
  // Extended codes carry the primary one in their low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

int64_t MetaValue(sqlite3* db, const char* key) {
  Statement s(db, "SELECT value FROM meta WHERE key = ?");
  if (s.prepared() != SQLITE_OK) return 0;
  sqlite3_bind_text(s.get(), 1, key, -1, SQLITE_STATIC);
  return sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
}

int SetMeta(sqlite3* db, const char* key, int64_t value) {
  Statement s(db, "INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)");
  if (s.prepared() != SQLITE_OK) return s.prepared();
  sqlite3_bind_text(s.get(), 1, key, -1, SQLITE_STATIC);
  sqlite3_bind_int64(s.get(), 2, value);
  return sqlite3_step(s.get());
}

}  // namespace tspot::engine::cachesql
