#pragma once
// Settles a whole run of catalogue entries of equal recorded size at once: which entries'
// files exist, which are one file, and which hold equal bytes over the compared range. It
// runs on worker threads, so it works on copies of the paths and never on the catalogue.
//
// Stages, each splitting the candidates further (a hash only ever proves a difference or
// proposes candidates; equal bytes are always confirmed by comparing bytes):
//
//   entries ──stat──> distinct files (st_dev, st_ino) ──> by length of the compared range
//     small range (<= 64 KiB): read once whole ── XXH3-128 ──> memcmp of kept copies
//                              (or, past the memory budget, lockstep re-read)
//     large range:  head 4 KiB ── tail 4 KiB (hashes) ──> lockstep byte comparison of all
//                   candidates at once, each file read once, stopping where they part
//                   (more candidates than this worker may open at once: a full XXH3-128
//                   pass first, then lockstep in batches)
//
// Files that occur once in the run are never read; one file reached under several names is
// read once.
//
// Where the kernel offers io_uring, the first look at the files of a run of small files goes
// in batches (ProbeAhead): up to one descriptor share of files opened by one system call, each
// checked with fstat, then all read whole and closed by another. Whatever a batch could not do
// plainly (an open refused, a file changed, a short read) is done again the ordinary way, one
// file at a time, so the outcome is the same either way.
//
// With a contents cache (SetCache), runs compared over the files' whole contents use it:
//
//   each file: digest kept for it as the scan saw it (size, mtime, ctime)? ──> taken, not read
//   a group with such digests: every other file read whole for its digest ──> classes by
//                              digest (proposals: ItemOutcome::byDigest)
//   a group without: the stages above; every file read to its end leaves its digest in the
//                    cache (the same pass: small files' XXH3-128, the whole-file keys, and a
//                    per-file XXH3 state fed by the lockstep reads)
//
// Descriptors: each run takes a share of the process's descriptor budget (at least two) and
// keeps its open files within it, closing the files it kept open longest between stages and
// opening them again when needed (checking they are still the files first seen). Running out
// of descriptors anyway (EMFILE, ENFILE: spent elsewhere in the process) never makes a file
// "cannot be compared": the worker closes what it can, waits for descriptors and goes on.

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/CompareOptions.h"
#include "engine/ContentsCache.h"
#include "engine/FileReader.h"
#include "engine/MappedBuffer.h"
#include "platform/DescriptorBudget.h"
#include "platform/FileSystem.h"
#include "platform/IoRing.h"

struct XXH3_state_s;

namespace tspot::engine {

// One catalogue entry of a run, copied for a worker.
struct RunItem {
  std::string name;  // the file whose contents count (ContentName)
  // A searched folder `name` lies under, held open by the search, and where in `name` the name
  // below it begins: files are opened from there (FolderHandles). AT_FDCWD: the whole name.
  int folder = AT_FDCWD;
  uint32_t belowFolder = 0;
  const char* OpenName() const { return name.c_str() + belowFolder; }
  // The entry's own path when it differs from `name` (a link or shortcut), else null: most
  // entries have none, and thousands of items may wait for a worker at once.
  std::unique_ptr<std::string> path;
  platform::FileId scanId;  // what the scan recorded for `name`
  int64_t scanMTime = 0;
  int64_t scanCTime = 0;
  int index = 0;  // catalogue index
};

struct Run {
  int64_t size = 0;  // the recorded Size shared by every item
  CompareOptions opts;
  std::vector<RunItem> items;  // catalogue order
};

// What the classifier found for one item.
struct ItemOutcome {
  platform::FileId id;    // identity of `name` now; invalid when it is not a regular file
  bool exists = false;    // `name` is an existing regular file (links followed)
  bool anchorOk = false;  // the entry's own path is an existing regular file (links followed)
  bool fresh = false;     // `name` is still the file the scan saw: same identity, mtime, size
  int cls = -1;           // items with the same cls >= 0 hold equal bytes over the range;
                          // -1: missing, unreadable, or ended before the range did
  int64_t curSize = -1;   // size of `name` now (-1 when missing)
  int err = 0;            // errno of why `name` could not be compared although it had not changed
                          // (no permission, an I/O error, no memory); 0 otherwise
  bool byDigest = false;  // cls rests on equal digests (some kept from an earlier search), not
                          // on bytes compared now: the files' equality is a proposal
};

class ContentClassifier {
 public:
  // Polls `cancel` (and `abort` when given) between files and between blocks. Each run opens
  // at most `maxOpen` files at once (at least two), taken from `budget`.
  explicit ContentClassifier(const std::atomic<bool>& cancel,
                             const std::atomic<bool>* abort = nullptr,
                             platform::DescriptorBudget& budget = platform::ProcessDescriptors(),
                             size_t maxOpen = kMaxOpen);
  ~ContentClassifier();
  ContentClassifier(const ContentClassifier&) = delete;
  ContentClassifier& operator=(const ContentClassifier&) = delete;

  // Fills `out` (one outcome per item). A class id is the smallest catalogue index among the
  // items of the class, so results never depend on timing. False when cancelled.
  bool Classify(const Run& run, std::vector<ItemOutcome>& out);

  // Takes digests from `cache` and leaves those of files read whole there (see the class
  // comment); null: none. The cache must outlive this classifier.
  void SetCache(ContentsCache* cache);
  // Off: every file is opened and read one call at a time (tests compare both ways).
  void SetBatchedReads(bool on) { batched_ = on; }
  // Files opened for reading so far (each counted once per run, however often it was opened),
  // and files whose digest was taken from the cache instead.
  int64_t FilesOpened() const { return opened_; }
  int64_t DigestsFromCache() const { return fromCache_; }

  // Largest compared range read whole in the first pass.
  static constexpr int64_t kSmall = 64 * 1024;
  // Most files one worker reads in step.
  static constexpr size_t kMaxOpen = 64;

 private:
  struct UFile;
  using Group = std::vector<int>;  // indexes into files_
  using IdMap = std::unordered_map<platform::FileId, int, platform::FileIdHash>;

  // What a batch found for one item ahead of the loop that settles the items (see the class
  // comment). Anything not found here is done by that loop as if there were no batch.
  struct Probe {
    size_t item = 0;
    bool cacheLooked = false;  // the cache was asked; `digest` is its answer
    bool stale = false;
    std::optional<Digest> digest;
    bool opened = false;  // the name opened as a regular file; `st` is its fstat
    struct stat st {};
    bool read = false;  // the whole compared range was read: its XXH3-128 and kept copy
    uint64_t keyLo = 0, keyHi = 0;
    size_t keptOff = SIZE_MAX;
  };

  bool Cancelled() const {
    return cancel_.load(std::memory_order_relaxed) ||
           (abort_ && abort_->load(std::memory_order_relaxed));
  }
  bool ClassifyRun(const Run& run, std::vector<ItemOutcome>& out);
  // Item `i` settled by the digest the cache keeps for it (or by a name of the same file met
  // before that was); false when there is none and the file must be looked at.
  bool TakeCached(size_t i, const Probe* pr, IdMap& byId, ItemOutcome& o);
  // The batch's finding for item `i` of a run of small files read on the first look (range
  // `len`), making the next batch when `i` is past the current one; null: none.
  const Probe* ProbeFor(size_t i, const IdMap& byId, int64_t len);
  void ProbeAhead(size_t start, const IdMap& byId, int64_t len);
  // Opens a name within this run's share of descriptors (see the class comment). With
  // `mayDefer`, a lack of descriptors returns at once (err EMFILE or ENFILE) instead of
  // waiting, for a caller that can go on with the files it has.
  Fd OpenFile(const RunItem& item, struct stat& st, int& err, bool mayDefer);
  // Closes the open file kept open longest that is not being read in step; false when none.
  bool CloseOldest();
  void Adopt(UFile& f, Fd fd);
  void Drop(UFile& f);
  // The file cannot take part: it ended early or changed (err 0, or an err of a change), or
  // it could not be read (err kept for the report).
  void Fail(UFile& f, int err);
  // Reads exactly `len` bytes at `off`; else fails the file.
  bool ReadExactly(UFile& f, char* dst, size_t len, int64_t off);
  // Opens a file closed to save descriptors again; false (and the file failed) when it
  // cannot be opened or is no longer the file first seen. With `mayDefer`, false with the file
  // untouched when the descriptors ran out.
  bool EnsureOpen(UFile& f, bool mayDefer = false);
  // Files read in step at once.
  size_t Cap() const { return std::clamp<size_t>(lease_.count(), 2, kMaxOpen); }
  void ReadSmall(int f, bool keep);
  // Room for a copy of `len` bytes in kept_ (its offset in `off`); null when it is full.
  char* TakeKept(size_t len, size_t& off);
  // Reads the whole compared range of a file and keys it (the file stays open); false when it
  // could not be read to the end.
  bool HashRange(UFile& f, int64_t range);
  void SettleGroup(const Group& g, int64_t range);
  // A group some of whose digests came from the cache: classes by whole-file digests.
  void SettleByDigest(const Group& g, int64_t range);
  void SplitByKey(std::vector<Group>& groups, int64_t range, int stage);
  void Lockstep(const Group& g, int64_t range, std::vector<Group>& parts);
  void PlacePairwise(int fi, std::vector<Group>& acc, int64_t range);
  void LockstepOpen(const Group& g, size_t reps, int64_t range, std::vector<Group>& parts,
                    Group& deferred);
  void Settle(const Group& part, bool byDigest = false);
  // The file's key is now the digest of its whole contents: recorded in the cache once.
  void Learn(UFile& f);

  const std::atomic<bool>& cancel_;
  const std::atomic<bool>* abort_;
  ContentsCache* cache_ = nullptr;
  std::unique_ptr<ContentsCache::Reader> reader_;
  bool useCache_ = false;  // this run is compared over whole files, with a cache
  int64_t opened_ = 0;
  int64_t fromCache_ = 0;
  // XXH3 states of the files read in lockstep, one per buffer slot, made when first needed.
  std::vector<XXH3_state_s*> states_;
  platform::DescriptorBudget& budget_;
  const size_t maxOpen_;
  platform::DescriptorLease lease_;  // this run's share
  size_t open_ = 0;                  // files of files_ open now
  std::deque<int> openOrder_;        // files_ indexes in the order opened (stale ones skipped)
  const Run* run_ = nullptr;
  std::vector<UFile> files_;
  std::vector<int> itemFile_;  // item -> index into files_, -1 when missing
  bool batched_ = true;
  bool ringTried_ = false;
  std::unique_ptr<platform::IoRing> ring_;  // made at the first batch; null: none
  std::vector<Probe> probes_;               // the current batch, by item
  size_t probeNext_ = 0;                    // first entry of probes_ not yet asked for
  size_t probeEnd_ = 0;                     // items before this one were considered
  MappedBuffer kept_;                       // copies of small files' bytes
  size_t keptUsed_ = 0;
  MappedBuffer buf_;  // read buffers
};

}  // namespace tspot::engine
