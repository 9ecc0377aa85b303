// Opening the cache file, and setting a damaged one aside.

#include "engine/ContentsCache.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "engine/ContentsCacheSql.h"
#include "platform/FileSystemIdentity.h"
#include "platform/UserFolders.h"

namespace tspot::engine {

using namespace cachesql;

namespace {

constexpr int32_t kApplicationId = 0x54535043;  // "TSPC"
// 2: each entry carries a check of its own. The entries of version 1 are dropped on opening.
// 3: an entry keeps its check in place of the file's size and times: the check is over them,
// so an entry counts for a file exactly when the check of the file's size and times with the
// entry's digest equals it (44 bytes an entry in the file instead of 67). Version 2 entries are
// kept.
constexpr int32_t kSchemaVersion = 3;
constexpr int kBusyMs = 100;  // the longest a search waits for another program's write
// The writer's pages: a batch sorted by key changes each page once; the pages of the batches of
// one transaction stay until it commits rather than being spilled to the log part way.
constexpr int64_t kWriterPageCache = 8 << 20;
// The writer's commits copy the log back into the file (a checkpoint) once the log holds this
// many pages, rather than SQLite's 1,000: a first search changes most pages of the table in
// every transaction, so each checkpoint wrote nearly the whole file again. At 16,000 (a log of
// about 64 MiB before it is copied back, whatever the size of the cache) a first search of a
// million small files took 0.1 to 0.6 s less in seven of eight pairs of runs (2 to 6 %). The
// log is removed when the last connection closes.
constexpr int kWriterCheckpointPages = 16000;

#define TSPOT_CONTENTS_COLUMNS                                                     \
  "(fs INTEGER NOT NULL, ino INTEGER NOT NULL, digest BLOB NOT NULL,"              \
  " last_seen INTEGER NOT NULL, row_check INTEGER NOT NULL, PRIMARY KEY(fs, ino))" \
  " WITHOUT ROWID;"

constexpr const char* kSchema =
    "CREATE TABLE filesystems(id INTEGER PRIMARY KEY, ident TEXT NOT NULL UNIQUE);"
    "CREATE TABLE contents" TSPOT_CONTENTS_COLUMNS
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;";

// The contents table of version 1, without the check: its entries are dropped, the table made
// anew (the digests are learnt again by the next searches).
constexpr const char* kFromVersion1 =
    "DROP TABLE contents;"
    "CREATE TABLE contents" TSPOT_CONTENTS_COLUMNS "PRAGMA user_version=3;";

// Version 2 kept the size and times beside the check made over them: the entries are kept,
// without them.
constexpr const char* kFromVersion2 =
    "CREATE TABLE contents3" TSPOT_CONTENTS_COLUMNS
    "INSERT INTO contents3 SELECT fs, ino, digest, last_seen, row_check FROM contents;"
    "DROP TABLE contents;"
    "ALTER TABLE contents3 RENAME TO contents;"
    "PRAGMA user_version=3;";

#undef TSPOT_CONTENTS_COLUMNS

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

sqlite3* ContentsCache::Connect(int64_t mapBytes, int64_t pageCacheBytes) {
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
  // Commits are not waited for on the disk: a crash may lose the last batch of a cache, never
  // damage it (WAL). A memory map would count every page of the file a search touched as the
  // search's own memory (and the whole file after a first search's writes); read calls put
  // them in the system's page cache instead, and the connection keeps at most
  // `pageCacheBytes` of them.
  const std::string pragmas = "PRAGMA mmap_size=" + std::to_string(mapBytes) +
                              "; PRAGMA cache_size=-" + std::to_string(pageCacheBytes / 1024) +
                              "; PRAGMA synchronous=NORMAL";
  sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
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
  db_ = Connect(0, kWriterPageCache);
  if (!db_) return OpenResult::kUnusable;
  sqlite3_wal_autocheckpoint(db_, kWriterCheckpointPages);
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
  if (app == kApplicationId && (version == 1 || version == 2)) {
    // Another program of ours may migrate it meanwhile: looked at again under the write lock.
    if ((rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) != SQLITE_OK)
      return verdict(rc);
    version = QueryInt(db_, "PRAGMA user_version", rc);
    if (rc == SQLITE_ROW && (version == 1 || version == 2)) {
      rc = sqlite3_exec(db_, version == 1 ? kFromVersion1 : kFromVersion2, nullptr, nullptr,
                        nullptr);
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

// Asked for every file a search reads: once the device's identity is settled, the answer comes
// from the memo without a copy of the identity.
bool ContentsCache::Keeps(dev_t dev, const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = identities_.find(dev); it != identities_.end()) return !it->second.empty();
  }
  return !Identity(dev, path).empty();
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

}  // namespace tspot::engine
