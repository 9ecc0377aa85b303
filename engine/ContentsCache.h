#pragma once
// The contents cache: digests of files read in full by earlier searches, so that a later
// search reads only files that are new or changed. It holds identities and digests, never
// contents, in an SQLite file under the user's cache folder:
//
//   $XDG_CACHE_HOME/Orlivane/contents.sqlite  (~/.cache/... when unset or not absolute)
//   folder 0700, file 0600, WAL mode: readers never wait for the one writer
//   filesystems(id, ident)                  ident: platform::FileSystemIdentity
//   contents(fs, ino) -> digest (16 bytes), last_seen (s), row_check
//
// row_check is a keyed hash (XXH3) over the entry's file system row, inode, size, times and
// digest: an entry whose check fails (a changed bit the database's own structure does not
// notice) counts as missing, its file is read again and the entry written anew. A file of the
// schema before the check had its entries dropped when first opened.
//
// An entry counts only while the file's size, modification and change time (nanoseconds) are
// those recorded; entries not seen for kForgetAfter are dropped. A digest only ever proposes:
// files matched by digests taken from here are not byte-compared by the search, and every
// destructive action compares them in full before it acts (actions/Proof).
//
// A damaged or foreign file (another application id or schema version, or SQLite calling it
// corrupt or not a database) is renamed aside to contents.sqlite.damaged and a new one is
// made; a cache that cannot be used at all (no cache folder, a read-only disk, another program
// holding it locked for long) leaves the search to run without one. Neither is an error of
// the search. Programs running at once share the file through SQLite's locking: look-ups run
// on their own connections, and the writes of a search go in batches from one writer thread
// of this object while the search reads on, into a transaction committed about every
// kCommitEvery and at the end; a batch that finds another program writing for longer than a
// moment is skipped.

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/UniqueFd.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tspot::engine {

// XXH3-128 of a file's whole contents.
struct Digest {
  uint64_t lo = 0, hi = 0;
  friend bool operator==(const Digest&, const Digest&) = default;
};

// A file as the cache keys and validates it.
struct CachedFile {
  platform::FileId id;
  int64_t size = 0;
  int64_t mtime = 0;  // ns
  int64_t ctime = 0;  // ns
};

class ContentsCache {
 public:
  // $XDG_CACHE_HOME/Orlivane/contents.sqlite, or empty when no cache folder is known.
  static std::string DefaultPath();
  // Opens the cache at `path`, making its folder and file when missing and setting a damaged
  // or foreign file aside. Null when it cannot be used now; the search then runs without it.
  static std::unique_ptr<ContentsCache> Open(const std::string& path);
  // Close() if it was not called.
  ~ContentsCache();
  ContentsCache(const ContentsCache&) = delete;
  ContentsCache& operator=(const ContentsCache&) = delete;

  // Look-ups for one thread, on a connection of its own. Not thread-safe itself.
  class Reader {
   public:
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    // The digest recorded for `file` while it had exactly this size and these times; `path`
    // names it (or another file of the same file system), for the file system's identity.
    // `stale` is set when the entry was last seen so long ago that it should be touched.
    // Of a file system read ahead, the file is the one handed to ReadAhead as `index` (the
    // search's catalogue entry), as its scan saw it: the size and times were checked then.
    // An index not handed out has nothing.
    std::optional<Digest> Find(const CachedFile& file, size_t index, const std::string& path,
                               bool& stale);
    // Look-ups between Begin and End share one read transaction.
    void Begin();
    void End();

   private:
    friend class ContentsCache;
    explicit Reader(ContentsCache& cache) : cache_(cache) {}
    int64_t FsRow(dev_t dev, const std::string& path);
    bool WasReadAhead(int64_t fs);

    ContentsCache& cache_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* find_ = nullptr;
    sqlite3_stmt* fs_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* end_ = nullptr;
    bool inTransaction_ = false;
    std::unordered_map<dev_t, int64_t> fsRows_;  // -1: not in the cache yet
    // Whether each file system's entries were read ahead (else looked up file by file).
    std::unordered_map<int64_t, bool> readAhead_;
  };
  // Null when no connection can be opened (the search then does without look-ups).
  std::unique_ptr<Reader> NewReader();
  // Reads into memory, before the comparison, the entries of the files of file system `dev`
  // (`path` names a file of it) that this search will look up: `next` hands them out one by
  // one in the table's order (ascending inode as a signed 64-bit number; the names of a
  // hard-linked file one after the other), each with its index among the search's files
  // (below `indexes`), and returns false past the last. One pass merges them with the table's
  // index: runs of wanted inodes close together are read in one scan, gaps are jumped over
  // with a fresh search of the index, so that entries of files outside the search (other
  // trees of the same file system) are mostly never read, and memory grows with the files of
  // the search and with those of the cache not at all. Entries whose size or times differ
  // from the file's, or that fail their check, are not kept (their files are read again); an
  // entry is kept only when it holds for every name of the file handed out.
  // What is kept is stored by index, 16 bytes for each of the search's files (their digests
  // side by side, as the search's other per-file arrays), and two bits: found, and stale.
  // Look-ups of that file system then take what was kept; when the pass fails they go to the
  // database file by file. Call before the look-ups of the search begin, on the thread that
  // drives them. False when the pass could not be made.
  // `most`: how many files `next` hands out at most (to size the writer's batches when the
  // file system is new to the cache, without a pass over them).
  bool ReadAhead(dev_t dev, const std::string& path, size_t most, size_t indexes,
                 const std::function<bool(CachedFile&, size_t&)>& next);

  // True when the file system of device `dev` (`path` names a file of it) has an identity of
  // its own (platform::FileSystemIdentity): the cache keeps digests of its files. The files of
  // any other file system are read as without the cache: a squashfs image or a tmpfs mounted
  // later may carry the same device and inode numbers, and times, with other contents.
  bool Keeps(dev_t dev, const std::string& path);

  // A digest of a file read in full in this search, to be written. Files changed less than
  // kSettle before this cache was opened are left out: a change made within the same tick of
  // the file system's clock after the read could leave their times as recorded. Thread-safe.
  void Add(const CachedFile& file, const Digest& digest);
  // A file whose entry (with `digest`) was found stale by a look-up: its last_seen is renewed.
  // Thread-safe.
  void Touch(const CachedFile& file, const Digest& digest);
  // Writes what is still waiting, drops entries not seen for kForgetAfter (once a day), stops
  // the writer, and sets a cache that SQLite called damaged during this search aside once no
  // other program uses it (else at the next open). Call after the last Reader is gone.
  void Close();

  const std::string& Path() const { return path_; }
  // SQLite called the file damaged: no more look-ups or writes this search.
  bool Damaged() const { return damaged_.load(std::memory_order_relaxed); }

  // A file whose change time is less than this before the search is not recorded.
  static constexpr int64_t kSettle = 2'000'000'000;  // ns: FAT's clock ticks every 2 s
  // Entries of files not seen for this long are dropped.
  static constexpr int64_t kForgetAfter = 90LL * 24 * 3600;  // s
  // A looked-up entry's last_seen is renewed when it is older than this.
  static constexpr int64_t kTouchAfter = 24 * 3600;  // s
  // Entries written at a time while the search goes on. Each batch is written in the table's
  // order, so the pages it changes are changed once each; on a first search the entries come in
  // no order, and a table of a million entries has some ten thousand leaf pages, so a batch of
  // 4Ki entries changed nearly one page per entry, and the pages, past the writer's page cache,
  // were written to the log and read back again and again. At 64Ki, a first search of a million
  // small files spent 2.0 to 2.2 s of the writer's CPU time instead of 2.8 to 2.9 s; at an
  // eighth of its entries (124Ki), it took 0.3 to 0.5 s less again, for 6 to 9 MiB more.
  // A search's batch is an eighth of the entries it is expected to write (ReadAhead: the files
  // it looks up less those the cache holds), at least kSmallestBatch, so that the buffers of a
  // smaller search, which writes fewer entries into a smaller table, stay small (a first search
  // of 250,000 small files held 10 MiB of them at 64Ki), and at most kBatch (20 MiB of them).
  static constexpr size_t kBatch = 262144;
  static constexpr size_t kSmallestBatch = 4096;
  // The most entries waiting for the writer: a batch and a quarter (5 MiB of them at 64Ki, and
  // as much room in the buffer of the batch being written). While the writer lags behind (a
  // commit under way, the cores taken by the rest of the program) the search waits for it to
  // take the waiting batch, kWaitForWriter at most; past that (a slow disk under the cache)
  // the entries are dropped until it takes it, rather than held, so the memory of a search
  // never grows with them: their files are read again by the next search, which learns them
  // then. The quarter covers the writer's waking up to take a full batch. At two batches, the
  // buffers took 16 MiB at the peak of a first search of a million small files.
  static constexpr std::chrono::milliseconds kWaitForWriter{500};
  // Tests: the most entries waiting (0: a batch and a quarter), and the largest batch.
  void SetMostWaiting(size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    mostWaitingSet_ = n;
  }
  void SetBatch(size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    largestBatch_ = batch_ = std::max<size_t>(n, 1);
  }
  // The longest the writes of a search hold the write lock before they commit.
  static constexpr std::chrono::milliseconds kCommitEvery{2000};

 private:
  struct Entry {
    CachedFile file;
    Digest digest;
    bool touchOnly = false;
  };

  explicit ContentsCache(std::string path) : path_(std::move(path)) {}
  enum class OpenResult { kOk, kDamaged, kUnusable };
  OpenResult OpenDatabase();
  bool SetAside();
  // SQLite's result `rc`: notes damage; true when it is SQLITE_OK, SQLITE_ROW or SQLITE_DONE.
  bool Check(int rc);
  // The identity of the file system of device `dev` (memoized once settled); empty when it
  // has none, or `path` could not be looked at.
  std::string Identity(dev_t dev, const std::string& path);
  int64_t WriterFsRow(dev_t dev);
  void Queue(const Entry& e);
  void WriterLoop();
  // The writes, on the writer thread or after it stopped. Begin opens a transaction unless one
  // is open (false when the write lock is not to be had: the entries are not written); Put
  // writes entries into it, Prune drops entries not seen for long; a failure rolls the whole
  // transaction back. Commit ends it; Rollback drops it (and the file system rows learnt in it).
  bool Begin();
  void Put(std::vector<Entry>& entries);
  void Prune();
  bool Commit();
  void Rollback();

  const std::string path_;
  platform::UniqueFd lock_;  // shared flock on contents.lock while this cache is in use
  sqlite3* db_ = nullptr;    // the writer's connection (the writer thread)
  int64_t openedAt_ = 0;     // ns, wall clock
  std::atomic<bool> damaged_{false};

  mutable std::mutex mutex_;  // guards the members below
  std::unordered_map<dev_t, std::string> identities_;
  std::vector<Entry> pending_;
  size_t mostWaitingSet_ = 0;
  size_t largestBatch_ = kBatch;
  size_t batch_ = kBatch;
  size_t expectedWrites_ = 0;  // by the read-aheads of this search
  // Sizes the batch to `n` more entries this search is expected to write.
  void ExpectWrites(size_t n);
  // Under mutex_.
  size_t MostWaiting() const { return mostWaitingSet_ ? mostWaitingSet_ : batch_ + batch_ / 4; }
  bool closing_ = false;
  std::condition_variable wake_;  // the writer: a batch is waiting, or the cache closes
  std::condition_variable room_;  // the search: the writer took the waiting batch
  bool writerLate_ = false;       // it did not take it within kWaitForWriter
  std::unordered_map<dev_t, int64_t> writerFsRows_;  // the writer's own
  bool inTransaction_ = false;                       // the writer's own
  std::chrono::steady_clock::time_point transactionSince_;
  std::thread writer_;  // started with the first full batch

  // The entries read ahead, by the index of the search's file; made before the look-ups begin
  // (ReadAhead), never changed after while a search runs. The digests are allocated zeroed by
  // the system, so that the pages of files never handed out (sizes of one file, which gather
  // at the large end of the catalogue) take no memory.
  struct FreeDigests {
    void operator()(Digest* d) const;
  };
  std::unique_ptr<Digest[], FreeDigests> digests_;
  size_t indexes_ = 0;
  std::vector<uint64_t> found_, stale_;  // bit per index
  std::mutex readAheadMutex_;            // guards readAheadFs_
  std::vector<int64_t> readAheadFs_;     // file system rows read ahead
  // Room for `indexes` files in the arrays above (kept, when they were smaller).
  void HoldIndexes(size_t indexes);
  bool WasReadAhead(int64_t fs);
  // A connection to the file with the given memory map and page cache sizes (bytes).
  sqlite3* Connect(int64_t mapBytes, int64_t pageCacheBytes);
};

}  // namespace tspot::engine
