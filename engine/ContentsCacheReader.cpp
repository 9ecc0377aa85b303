// The look-ups of one thread, on a connection of its own.

#include <sqlite3.h>

#include <cstring>

#include "engine/ContentsCache.h"
#include "engine/ContentsCacheSql.h"

namespace tspot::engine {

using namespace cachesql;

// Gives null when the cache is damaged, the connection cannot be made or a statement does not
// prepare. On those early returns the unique_ptr destroys the half-made reader, so its destructor
// does the tidying up.
std::unique_ptr<ContentsCache::Reader> ContentsCache::NewReader() {
  if (Damaged()) return nullptr;
  std::unique_ptr<Reader> r(new Reader(*this));
  // Look-ups file by file, of file systems not read ahead: a few pages of the index stay.
  r->db_ = Connect(0, 2 << 20);
  if (!r->db_) return nullptr;
  auto prepare = [&](const char* sql, sqlite3_stmt** out) {
    // The persistent flag tells SQLite that the statement will be kept and run many times.
    return Check(sqlite3_prepare_v3(r->db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr));
  };
  if (!prepare("SELECT digest, last_seen, row_check FROM contents WHERE fs = ? AND ino = ?",
               &r->find_) ||
      !prepare("SELECT id FROM filesystems WHERE ident = ?", &r->fs_) ||
      !prepare("BEGIN", &r->begin_) || !prepare("COMMIT", &r->end_))
    return nullptr;
  return r;
}

ContentsCache::Reader::~Reader() {
  // The order matters: End still steps end_, and the connection goes last, once its statements are
  // finalized.
  End();
  for (sqlite3_stmt* s : {find_, fs_, begin_, end_}) sqlite3_finalize(s);
  sqlite3_close_v2(db_);
}

void ContentsCache::Reader::Begin() {
  if (inTransaction_ || cache_.Damaged()) return;
  // A plain BEGIN takes no lock yet: the snapshot starts with the first SELECT after it. If it
  // fails, inTransaction_ stays false, End does nothing and each look-up reads in a transaction of
  // its own.
  inTransaction_ = cache_.Check(sqlite3_step(begin_));
  sqlite3_reset(begin_);
}

void ContentsCache::Reader::End() {
  if (!inTransaction_) return;
  sqlite3_step(end_);
  sqlite3_reset(end_);
  inTransaction_ = false;
}

// Remembers the answer per device, -1 for an unrecorded file system included, so a row added later
// is not noticed by this reader. An empty identity is not remembered and is asked for again.
int64_t ContentsCache::Reader::FsRow(dev_t dev, const std::string& path) {
  if (auto it = fsRows_.find(dev); it != fsRows_.end()) return it->second;
  const std::string ident = cache_.Identity(dev, path);
  if (ident.empty()) return -1;
  int64_t row = -1;
  // SQLITE_STATIC makes no copy: ident must outlive the binding, which is cleared below before it
  // goes.
  sqlite3_bind_text(fs_, 1, ident.c_str(), static_cast<int>(ident.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(fs_);
  if (rc == SQLITE_ROW) row = sqlite3_column_int64(fs_, 0);
  cache_.Check(rc);
  sqlite3_reset(fs_);
  sqlite3_clear_bindings(fs_);
  fsRows_.emplace(dev, row);
  return row;
}

bool ContentsCache::Reader::WasReadAhead(int64_t fs) {
  auto [it, isNew] = readAhead_.try_emplace(fs, false);
  if (isNew) it->second = cache_.WasReadAhead(fs);
  return it->second;
}

// Answers from the arrays read ahead, by index, or else from the table, by inode. An empty result
// covers a miss and an error alike.
std::optional<Digest> ContentsCache::Reader::Find(const CachedFile& file, size_t index,
                                                  const std::string& path, bool& stale) {
  stale = false;
  if (cache_.Damaged()) return std::nullopt;
  const int64_t fs = FsRow(file.id.dev, path);
  if (fs < 0) return std::nullopt;
  if (WasReadAhead(fs)) {
    auto has = [index](const std::vector<uint64_t>& bits) {
      // One bit per file: index 130 is bit 2 of word 2.
      return (bits[index / 64] >> (index % 64)) & 1;
    };
    // The bound is tested first, as has() does not check it. A miss here is final, with no query
    // after it.
    if (index >= cache_.indexes_ || !has(cache_.found_)) return std::nullopt;
    stale = has(cache_.stale_);
    return cache_.digests_[index];
  }
  sqlite3_bind_int64(find_, 1, fs);
  sqlite3_bind_int64(find_, 2, static_cast<int64_t>(file.id.ino));
  std::optional<Digest> found;
  const int rc = sqlite3_step(find_);
  // The length is checked before the copy, which would otherwise read past a shorter blob.
  if (rc == SQLITE_ROW && sqlite3_column_bytes(find_, 0) == static_cast<int>(sizeof(Digest))) {
    Digest d;
    std::memcpy(&d, sqlite3_column_blob(find_, 0), sizeof d);
    // The check is over the file's size and times too: it holds only for the file as it was
    // when the entry was written, and only for an entry as it was written.
    if (sqlite3_column_int64(find_, 2) ==
        RowCheck(fs, static_cast<uint64_t>(file.id.ino), file.size, file.mtime, file.ctime, d)) {
      found = d;
      stale = sqlite3_column_int64(find_, 1) < NowSeconds() - kTouchAfter;
    }
  }
  cache_.Check(rc);
  // The blob's memory is SQLite's and ends with the reset, hence the copy in d.
  sqlite3_reset(find_);
  return found;
}

}  // namespace tspot::engine
