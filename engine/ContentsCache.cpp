#include "engine/ContentsCache.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <xxhash.h>

#include "platform/FileSystemIdentity.h"
#include "platform/UserFolders.h"

namespace tspot::engine {

namespace {

constexpr int32_t kApplicationId = 0x54535043;  // "TSPC"
// 2: each entry carries a check of its own. The entries of version 1 are dropped on opening.
constexpr int32_t kSchemaVersion = 2;
constexpr int kBusyMs = 100;  // the longest a search waits for another program's write

constexpr const char* kSchema =
    "CREATE TABLE filesystems(id INTEGER PRIMARY KEY, ident TEXT NOT NULL UNIQUE);"
    "CREATE TABLE contents(fs INTEGER NOT NULL, ino INTEGER NOT NULL, size INTEGER NOT NULL,"
    " mtime INTEGER NOT NULL, ctime INTEGER NOT NULL, digest BLOB NOT NULL,"
    " last_seen INTEGER NOT NULL, row_check INTEGER NOT NULL, PRIMARY KEY(fs, ino)) WITHOUT ROWID;"
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;";

// The contents table of version 1, without the check: its entries are dropped, the table made
// anew (the digests are learnt again by the next searches).
constexpr const char* kFromVersion1 =
    "DROP TABLE contents;"
    "CREATE TABLE contents(fs INTEGER NOT NULL, ino INTEGER NOT NULL, size INTEGER NOT NULL,"
    " mtime INTEGER NOT NULL, ctime INTEGER NOT NULL, digest BLOB NOT NULL,"
    " last_seen INTEGER NOT NULL, row_check INTEGER NOT NULL, PRIMARY KEY(fs, ino)) WITHOUT ROWID;"
    "PRAGMA user_version=2;";

// The check of an entry: a keyed hash over what it says of the file (file system row, inode,
// size, times) and its digest. A bit changed in any of them (a bad sector that SQLite's own
// structure does not notice, a stray write) makes the entry count as missing: the file is
// read again and the entry written anew. last_seen is left out: it only decides when an
// entry is forgotten.
int64_t RowCheck(int64_t fs, uint64_t ino, int64_t size, int64_t mtime, int64_t ctime,
                 const Digest& digest) {
  constexpr uint64_t kKey = 0x7473706f74636865ull;  // "tspotche"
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

bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The single integer a statement such as "PRAGMA user_version" returns; its result code in
// `rc` (SQLITE_ROW on success).
int64_t QueryInt(sqlite3* db, const char* sql, int& rc) {
  Statement s(db, sql);
  if ((rc = s.prepared()) != SQLITE_OK) return 0;
  rc = sqlite3_step(s.get());
  return rc == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
}

// The first column of the first row as text; its result code in `rc`.
std::string QueryText(sqlite3* db, const char* sql, int& rc) {
  Statement s(db, sql);
  if ((rc = s.prepared()) != SQLITE_OK) return {};
  rc = sqlite3_step(s.get());
  const unsigned char* t = rc == SQLITE_ROW ? sqlite3_column_text(s.get(), 0) : nullptr;
  return t ? reinterpret_cast<const char*>(t) : "";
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

// A shared or exclusive flock, tried for a moment only (another program sets a damaged file
// aside in a few milliseconds; a search never waits long for the cache).
bool LockFor(int fd, int op, int attempts) {
  for (int k = 0; k < attempts; ++k) {
    if (::flock(fd, op | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string DamageMark(const std::string& path) {
  return path + "-damaged";
}

}  // namespace

std::string ContentsCache::DefaultPath() {
  std::string base = platform::CacheHome();
  if (base.empty()) return {};
  return base + (base == "/" ? "" : "/") + "Orlivane/contents.sqlite";
}

std::unique_ptr<ContentsCache> ContentsCache::Open(const std::string& path) {
  const std::string dir(platform::DirPart(path));
  if (path.empty() || dir.empty()) return nullptr;
  platform::MakePrivateFolders(dir);
  std::unique_ptr<ContentsCache> cache(new ContentsCache(path));
  cache->openedAt_ = NowNs();
  cache->lock_ = platform::UniqueFd(
      ::open((dir + "/contents.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!cache->lock_.ok() || !LockFor(cache->lock_.get(), LOCK_SH, 10)) return nullptr;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A search that found the file damaged while others used it left a mark.
    OpenResult r = ::access(DamageMark(path).c_str(), F_OK) == 0 ? OpenResult::kDamaged
                                                                 : cache->OpenDatabase();
    if (r == OpenResult::kOk) return cache;
    sqlite3_close_v2(cache->db_);
    cache->db_ = nullptr;
    if (r == OpenResult::kUnusable || !cache->SetAside()) return nullptr;
  }
  return nullptr;
}

ContentsCache::~ContentsCache() {
  Close();
}

sqlite3* ContentsCache::Connect() {
  sqlite3* db = nullptr;
  // Never created by SQLite: OpenDatabase makes the file first, private to the user (SQLite
  // gives its -wal and -shm files the mode of the database file). A link in its place is not
  // followed.
  if (sqlite3_open_v2(path_.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                      nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyMs);
  // Pages are read through a memory map, not one read call each (look-ups come in the
  // catalogue's order, not the table's); the writer keeps a whole batch's pages in memory
  // rather than spilling them to the WAL part way. Commits are not waited for on the disk:
  // a crash may lose the last batch of a cache, never damage it (WAL).
  sqlite3_exec(db,
               "PRAGMA mmap_size=268435456; PRAGMA cache_size=-32768; PRAGMA synchronous=NORMAL",
               nullptr, nullptr, nullptr);
  return db;
}

ContentsCache::OpenResult ContentsCache::OpenDatabase() {
  if (platform::UniqueFd made(
          ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
      !made.ok()) {
    if (errno != EEXIST) return OpenResult::kUnusable;  // no folder, a read-only disk, ...
    auto st = platform::LStat(path_);
    if (!st) return OpenResult::kUnusable;
    if (!S_ISREG(st->st_mode)) return OpenResult::kDamaged;  // a folder or a link in its place
    if ((st->st_mode & 077) != 0 && st->st_uid == ::geteuid())
      ::chmod(path_.c_str(), 0600);  // made by something else: private all the same
  }
  db_ = Connect();
  if (!db_) return OpenResult::kUnusable;
  auto verdict = [&](int rc) {
    return IsDamage(rc) ? OpenResult::kDamaged : OpenResult::kUnusable;
  };

  int rc;
  int64_t app = QueryInt(db_, "PRAGMA application_id", rc);
  if (rc != SQLITE_ROW) return verdict(rc);
  int64_t version = QueryInt(db_, "PRAGMA user_version", rc);
  if (rc != SQLITE_ROW) return verdict(rc);
  if (app == 0 && version == 0) {
    // New (empty), or another program's database without an application id.
    if (QueryInt(db_, "SELECT count(*) FROM sqlite_master", rc) != 0) return OpenResult::kDamaged;
    if (rc != SQLITE_ROW) return verdict(rc);
    if (QueryText(db_, "PRAGMA journal_mode=WAL", rc) != "wal") return verdict(rc);
    if ((rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) != SQLITE_OK)
      return verdict(rc);
    // Another program may have made the schema while this one waited.
    app = QueryInt(db_, "PRAGMA application_id", rc);
    if (rc == SQLITE_ROW && app == 0) {
      rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK)
        rc = sqlite3_exec(db_,
                          ("PRAGMA application_id=" + std::to_string(kApplicationId) +
                           "; PRAGMA user_version=" + std::to_string(kSchemaVersion))
                              .c_str(),
                          nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) rc = SetMeta(db_, "checked", NowSeconds());
      // Nothing to prune in a new file: the first search does not go through its entries.
      if (rc == SQLITE_DONE) rc = SetMeta(db_, "pruned", NowSeconds());
      if (rc == SQLITE_DONE) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return verdict(rc);
      }
      return OpenResult::kOk;
    }
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_ROW) return verdict(rc);
    version = QueryInt(db_, "PRAGMA user_version", rc);
    if (rc != SQLITE_ROW) return verdict(rc);
  }
  if (app == kApplicationId && version == 1) {
    // Another program of ours may migrate it meanwhile: looked at again under the write lock.
    if ((rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) != SQLITE_OK)
      return verdict(rc);
    version = QueryInt(db_, "PRAGMA user_version", rc);
    if (rc == SQLITE_ROW && version == 1) {
      rc = sqlite3_exec(db_, kFromVersion1, nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) version = kSchemaVersion;
    }
    if (rc == SQLITE_OK || rc == SQLITE_ROW)
      rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return verdict(rc);
    }
  }
  if (app != kApplicationId || version != kSchemaVersion) return OpenResult::kDamaged;
  if (QueryText(db_, "PRAGMA journal_mode", rc) != "wal" &&
      QueryText(db_, "PRAGMA journal_mode=WAL", rc) != "wal")
    return verdict(rc);

  // A full check of the file's structure, once a day: it reads the whole file.
  const int64_t now = NowSeconds();
  const int64_t checked = MetaValue(db_, "checked");
  if (checked > now - kTouchAfter && checked <= now) return OpenResult::kOk;
  const std::string check = QueryText(db_, "PRAGMA quick_check", rc);
  if (rc != SQLITE_ROW) return verdict(rc);
  if (check != "ok") return OpenResult::kDamaged;
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
    if (SetMeta(db_, "checked", now) == SQLITE_DONE &&
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
      return OpenResult::kOk;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return OpenResult::kOk;  // checked; recorded next time
}

bool ContentsCache::SetAside() {
  // Only while no other program has the file open: it would go on using the renamed file and
  // its WAL. Otherwise a mark tells the next search to do it.
  if (!LockFor(lock_.get(), LOCK_EX, 1)) {
    platform::UniqueFd mark(
        ::open(DamageMark(path_).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    return false;
  }
  const std::string aside = path_ + ".damaged";
  bool ok = ::rename(path_.c_str(), aside.c_str()) == 0 || errno == ENOENT;
  // The WAL goes with its database (SQLite finds it beside the renamed file); the shared-
  // memory index is rebuilt from the WAL by whoever opens it.
  if (ok) ok = ::rename((path_ + "-wal").c_str(), (aside + "-wal").c_str()) == 0 || errno == ENOENT;
  ::unlink((path_ + "-shm").c_str());
  ::unlink((aside + "-shm").c_str());
  if (ok) ::unlink(DamageMark(path_).c_str());
  ::flock(lock_.get(), LOCK_SH);
  return ok;
}

bool ContentsCache::Check(int rc) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return true;
  if (IsDamage(rc)) damaged_ = true;
  return false;
}

std::string ContentsCache::Identity(dev_t dev, const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = identities_.find(dev); it != identities_.end()) return it->second;
  }
  bool settled = false;
  std::string ident = platform::FileSystemIdentity(path, dev, settled);
  if (!settled) return ident;  // looked at again for the next file
  std::lock_guard<std::mutex> lock(mutex_);
  return identities_.try_emplace(dev, std::move(ident)).first->second;
}

std::unique_ptr<ContentsCache::Reader> ContentsCache::NewReader() {
  if (Damaged()) return nullptr;
  std::unique_ptr<Reader> r(new Reader(*this));
  r->db_ = Connect();
  if (!r->db_) return nullptr;
  auto prepare = [&](const char* sql, sqlite3_stmt** out) {
    return Check(sqlite3_prepare_v3(r->db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr));
  };
  if (!prepare("SELECT size, mtime, ctime, digest, last_seen, row_check FROM contents WHERE fs = ? "
               "AND ino = ?",
               &r->find_) ||
      !prepare("SELECT id FROM filesystems WHERE ident = ?", &r->fs_) ||
      !prepare("BEGIN", &r->begin_) || !prepare("COMMIT", &r->end_))
    return nullptr;
  return r;
}

ContentsCache::Reader::~Reader() {
  End();
  for (sqlite3_stmt* s : {find_, fs_, begin_, end_}) sqlite3_finalize(s);
  sqlite3_close_v2(db_);
}

void ContentsCache::Reader::Begin() {
  if (inTransaction_ || cache_.Damaged()) return;
  inTransaction_ = cache_.Check(sqlite3_step(begin_));
  sqlite3_reset(begin_);
}

void ContentsCache::Reader::End() {
  if (!inTransaction_) return;
  sqlite3_step(end_);
  sqlite3_reset(end_);
  inTransaction_ = false;
}

int64_t ContentsCache::Reader::FsRow(dev_t dev, const std::string& path) {
  if (auto it = fsRows_.find(dev); it != fsRows_.end()) return it->second;
  const std::string ident = cache_.Identity(dev, path);
  if (ident.empty()) return -1;
  int64_t row = -1;
  sqlite3_bind_text(fs_, 1, ident.c_str(), static_cast<int>(ident.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(fs_);
  if (rc == SQLITE_ROW) row = sqlite3_column_int64(fs_, 0);
  cache_.Check(rc);
  sqlite3_reset(fs_);
  sqlite3_clear_bindings(fs_);
  fsRows_.emplace(dev, row);
  return row;
}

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

const ContentsCache::FsTable* ContentsCache::Reader::TableOf(int64_t fs) {
  auto [it, isNew] = tables_.try_emplace(fs, nullptr);
  if (isNew) it->second = cache_.LoadTable(fs, db_);
  return it->second;
}

std::optional<Digest> ContentsCache::Reader::Find(const CachedFile& file, const std::string& path,
                                                  bool& stale) {
  stale = false;
  if (cache_.Damaged()) return std::nullopt;
  const int64_t fs = FsRow(file.id.dev, path);
  if (fs < 0) return std::nullopt;
  if (const FsTable* table = TableOf(fs)) {
    const Row* it = table->Find(static_cast<uint64_t>(file.id.ino));
    if (!it || it->size != file.size || it->mtime != file.mtime || it->ctime != file.ctime)
      return std::nullopt;
    stale = it->lastSeen < NowSeconds() - kTouchAfter;
    return it->digest;
  }
  sqlite3_bind_int64(find_, 1, fs);
  sqlite3_bind_int64(find_, 2, static_cast<int64_t>(file.id.ino));
  std::optional<Digest> found;
  const int rc = sqlite3_step(find_);
  if (rc == SQLITE_ROW && sqlite3_column_int64(find_, 0) == file.size &&
      sqlite3_column_int64(find_, 1) == file.mtime &&
      sqlite3_column_int64(find_, 2) == file.ctime &&
      sqlite3_column_bytes(find_, 3) == static_cast<int>(sizeof(Digest))) {
    Digest d;
    std::memcpy(&d, sqlite3_column_blob(find_, 3), sizeof d);
    // The entry counts only when its check holds (else the file is read again).
    if (sqlite3_column_int64(find_, 5) ==
        RowCheck(fs, static_cast<uint64_t>(file.id.ino), file.size, file.mtime, file.ctime, d)) {
      found = d;
      stale = sqlite3_column_int64(find_, 4) < NowSeconds() - kTouchAfter;
    }
  }
  cache_.Check(rc);
  sqlite3_reset(find_);
  return found;
}

void ContentsCache::Add(const CachedFile& file, const Digest& digest) {
  if (file.ctime > openedAt_ - kSettle) return;
  Queue({file, digest, false});
}

void ContentsCache::Touch(const CachedFile& file) {
  Queue({file, Digest{}, true});
}

void ContentsCache::Queue(const Entry& e) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closing_) return;
  if (pending_.capacity() == 0) pending_.reserve(kBatch);
  pending_.push_back(e);
  if (pending_.size() < kBatch) return;
  if (!writer_.joinable()) writer_ = std::thread([this] { WriterLoop(); });
  wake_.notify_one();
}

// Writes the entries while the search reads on, a batch at a time, so that the search does not
// wait for the writes at its end and the entries waiting stay few. The batches go into one
// transaction, committed about every kCommitEvery: committed per batch, each would write
// again to the log every page of the table it touched (a first search's batches touch most of
// them), while another program that writes too still gets its turn within a second.
//
// Two buffers take turns: the one just written goes back, emptied but with its room, to take
// the next batch. A new vector for each batch would grow by doubling again every time, and the
// memory of each, given back and taken anew, costs a page fault per 4 KiB.
void ContentsCache::WriterLoop() {
  std::vector<Entry> batch;
  batch.reserve(kBatch);
  std::unique_lock<std::mutex> lock(mutex_);
  auto due = [&] { return closing_ || pending_.size() >= kBatch; };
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
                "INSERT OR REPLACE INTO contents(fs, ino, size, mtime, ctime, digest, last_seen,"
                " row_check) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  Statement touch(db_,
                  "UPDATE contents SET last_seen = ? WHERE fs = ? AND ino = ? AND size = ? AND "
                  "mtime = ? AND ctime = ?");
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
    sqlite3_bind_int64(st, k++, e.file.size);
    sqlite3_bind_int64(st, k++, e.file.mtime);
    sqlite3_bind_int64(st, k++, e.file.ctime);
    if (!e.touchOnly) {
      sqlite3_bind_blob(st, k++, &e.digest, sizeof e.digest, SQLITE_STATIC);
      sqlite3_bind_int64(st, k++, now);
      sqlite3_bind_int64(st, k++,
                         RowCheck(fs, static_cast<uint64_t>(e.file.id.ino), e.file.size,
                                  e.file.mtime, e.file.ctime, e.digest));
    }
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
