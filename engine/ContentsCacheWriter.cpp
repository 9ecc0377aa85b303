// The writes of a search: queued by the workers, written in batches by the writer thread, and
// the rest at Close.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/ContentsCache.h"
#include "engine/ContentsCacheSql.h"

namespace tspot::engine {

using namespace cachesql;

void ContentsCache::Add(const CachedFile& file, const Digest& digest) {
  if (file.ctime > openedAt_ - kSettle) return;
  Queue({file, digest, false});
}

void ContentsCache::ExpectWrites(size_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  expectedWrites_ += n;
  batch_ = std::min(largestBatch_, std::max(kSmallestBatch, expectedWrites_ / 8));
}

void ContentsCache::Touch(const CachedFile& file, const Digest& digest) {
  Queue({file, digest, true});
}

void ContentsCache::Queue(const Entry& e) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (closing_) return;
  if (pending_.size() >= MostWaiting()) {
    // The writer is still at its last batch. It mostly takes the waiting one within a moment
    // (a commit, a checkpoint of the log, or the cores taken by the comparison): the search
    // waits for that, rather than drop entries the next search would read again (a first
    // search of a million small files dropped 3 to 8 % of them, and the searches after it, whose
    // batches are small, dropped most of those each time). A writer that does not take it in
    // time (a slow disk under the cache) is late: entries are dropped until it takes the
    // batch, so that the search waits at most once per batch.
    if (writerLate_ || !writer_.joinable()) return;
    if (!room_.wait_for(lock, kWaitForWriter,
                        [&] { return closing_ || pending_.size() < MostWaiting(); })) {
      writerLate_ = true;
      return;
    }
    if (closing_) return;
  }
  const size_t most = MostWaiting();
  // Room for the most that may wait, at once: grown by doubling past it, the buffer (and the
  // writer's, which takes turns with it) would hold twice that.
  if (pending_.capacity() == 0) pending_.reserve(std::max(batch_, std::min(most, 2 * batch_)));
  pending_.push_back(e);
  if (pending_.size() < batch_) return;
  if (!writer_.joinable()) writer_ = std::thread([this] { WriterLoop(); });
  wake_.notify_one();
}

// Writes the entries while the search reads on, a batch at a time, so that the search does not
// wait for the writes at its end and the entries waiting stay few. The batches go into one
// transaction, committed about every kCommitEvery: committed per batch, each would write
// again to the log every page of the table it touched (a first search's batches touch most of
// them), and so does each commit of a long transaction, less often: on a first search of a
// million small files, committing every 2 s rather than every 0.5 s took about 1.4 s less
// user time (7.9 -> 6.3 s and 7.0 -> 5.6 s in two rounds). Another program that writes to the cache
// meanwhile gets its turn between two transactions (readers never wait: the log keeps their
// snapshot); one of its batches that finds no turn within a moment is skipped, not waited for.
//
// Two buffers take turns: the one just written goes back, emptied but with its room, to take
// the next batch. A new vector for each batch would grow by doubling again every time, and the
// memory of each, given back and taken anew, costs a page fault per 4 KiB.
void ContentsCache::WriterLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  std::vector<Entry> batch;
  batch.reserve(pending_.capacity());
  auto due = [&] { return closing_ || pending_.size() >= batch_; };
  for (;;) {
    // An open transaction is committed on time even when no batch comes (the search reading
    // large files): no other program waits for long.
    if (!inTransaction_)
      wake_.wait(lock, due);
    else if (!wake_.wait_until(lock, transactionSince_ + kCommitEvery, due)) {
      lock.unlock();
      Commit();
      lock.lock();
      continue;
    }
    if (closing_) return;  // Close writes the rest, and commits
    batch.swap(pending_);
    writerLate_ = false;
    room_.notify_all();
    lock.unlock();
    if (db_ && !Damaged() && Begin()) {
      Put(batch);
      if (std::chrono::steady_clock::now() - transactionSince_ >= kCommitEvery) Commit();
    }
    batch.clear();
    lock.lock();
  }
}

int64_t ContentsCache::WriterFsRow(dev_t dev) {
  if (auto it = writerFsRows_.find(dev); it != writerFsRows_.end()) return it->second;
  std::string ident;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = identities_.find(dev); it != identities_.end()) ident = it->second;
  }
  if (ident.empty()) return -1;  // not looked up: not recorded
  Statement add(db_, "INSERT OR IGNORE INTO filesystems(ident) VALUES(?)");
  Statement get(db_, "SELECT id FROM filesystems WHERE ident = ?");
  int64_t row = -1;
  if (add.prepared() == SQLITE_OK && get.prepared() == SQLITE_OK) {
    sqlite3_bind_text(add.get(), 1, ident.c_str(), static_cast<int>(ident.size()), SQLITE_STATIC);
    sqlite3_bind_text(get.get(), 1, ident.c_str(), static_cast<int>(ident.size()), SQLITE_STATIC);
    int rc = sqlite3_step(add.get());
    if (Check(rc)) rc = sqlite3_step(get.get());
    if (rc == SQLITE_ROW) row = sqlite3_column_int64(get.get(), 0);
    Check(rc);
  }
  writerFsRows_.emplace(dev, row);
  return row;
}

bool ContentsCache::Begin() {
  if (inTransaction_) return true;
  // A write lock, or nothing: another program writing now keeps it for a moment at most, and
  // the search does not wait longer than kBusyMs for it.
  if (!Check(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr))) return false;
  inTransaction_ = true;
  transactionSince_ = std::chrono::steady_clock::now();
  return true;
}

bool ContentsCache::Commit() {
  if (!inTransaction_) return true;
  if (Check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr))) {
    inTransaction_ = false;
    return true;
  }
  Rollback();
  return false;
}

void ContentsCache::Rollback() {
  if (inTransaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  inTransaction_ = false;
  writerFsRows_.clear();  // rows of a transaction that failed are not kept
}

void ContentsCache::Put(std::vector<Entry>& entries) {
  if (!inTransaction_) return;
  // In the table's order: each page of it is changed once, not once per entry.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.file.id.dev != b.file.id.dev ? a.file.id.dev < b.file.id.dev
                                          : a.file.id.ino < b.file.id.ino;
  });
  const int64_t now = NowSeconds();
  Statement put(db_,
                "INSERT OR REPLACE INTO contents(fs, ino, digest, last_seen, row_check)"
                " VALUES(?, ?, ?, ?, ?)");
  Statement touch(db_,
                  "UPDATE contents SET last_seen = ? WHERE fs = ? AND ino = ? AND row_check = ?");
  bool ok = Check(put.prepared()) && Check(touch.prepared());
  for (const Entry& e : entries) {
    if (!ok) break;
    const int64_t fs = WriterFsRow(e.file.id.dev);
    if (fs < 0) continue;
    sqlite3_stmt* st = e.touchOnly ? touch.get() : put.get();
    int k = 1;
    if (e.touchOnly) sqlite3_bind_int64(st, k++, now);
    sqlite3_bind_int64(st, k++, fs);
    sqlite3_bind_int64(st, k++, static_cast<int64_t>(e.file.id.ino));
    if (!e.touchOnly) {
      sqlite3_bind_blob(st, k++, &e.digest, sizeof e.digest, SQLITE_STATIC);
      sqlite3_bind_int64(st, k++, now);
    }
    // A touch renews the entry only while it is the one the look-up found.
    sqlite3_bind_int64(st, k++,
                       RowCheck(fs, static_cast<uint64_t>(e.file.id.ino), e.file.size, e.file.mtime,
                                e.file.ctime, e.digest));
    ok = Check(sqlite3_step(st));
    sqlite3_reset(st);
  }
  if (!ok) Rollback();  // the whole transaction goes, and the next batch begins another
}

void ContentsCache::Prune() {
  if (!inTransaction_) return;
  const int64_t now = NowSeconds();
  Statement drop(db_, "DELETE FROM contents WHERE last_seen < ?");
  bool ok = Check(drop.prepared());
  if (ok) {
    sqlite3_bind_int64(drop.get(), 1, now - kForgetAfter);
    ok = Check(sqlite3_step(drop.get()));
  }
  ok = ok && Check(SetMeta(db_, "pruned", now));
  if (!ok) Rollback();
}

void ContentsCache::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closing_) return;
    closing_ = true;
  }
  wake_.notify_one();
  room_.notify_all();
  if (writer_.joinable()) writer_.join();
  if (db_) {
    std::vector<Entry> rest;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      rest.swap(pending_);
    }
    if (Damaged()) {  // nothing more goes into a file that is set aside
      Rollback();
    } else {
      const bool prune = MetaValue(db_, "pruned") < NowSeconds() - kTouchAfter;
      if ((!rest.empty() || prune || inTransaction_) && Begin()) {
        Put(rest);
        if (prune) Prune();
      }
      Commit();
    }
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
  if (Damaged()) SetAside();
}

}  // namespace tspot::engine
