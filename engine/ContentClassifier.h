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
//                   (more than 64 candidates: a full XXH3-128 pass first, then lockstep)
//
// Files that occur once in the run are never read; one file reached under several names is
// read once.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/CompareOptions.h"
#include "platform/FileSystem.h"

namespace tspot::engine {

// One catalogue entry of a run, copied for a worker.
struct RunItem {
  int index = 0;            // catalogue index
  std::string name;         // the file whose contents count (ContentName)
  std::string path;         // the entry's own path when it differs from `name`, else empty
  platform::FileId scanId;  // what the scan recorded for `name`
  int64_t scanMTime = 0;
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
  std::string nameKey;    // upper-cased name part of `name`, only with "Same name"
};

class ContentClassifier {
 public:
  // Polls `cancel` (and `abort` when given) between files and between blocks.
  explicit ContentClassifier(const std::atomic<bool>& cancel,
                             const std::atomic<bool>* abort = nullptr);
  ~ContentClassifier();
  ContentClassifier(const ContentClassifier&) = delete;
  ContentClassifier& operator=(const ContentClassifier&) = delete;

  // Fills `out` (one outcome per item). A class id is the smallest catalogue index among the
  // items of the class, so results never depend on timing. False when cancelled.
  bool Classify(const Run& run, std::vector<ItemOutcome>& out);

  // Largest compared range read whole in the first pass.
  static constexpr int64_t kSmall = 64 * 1024;

 private:
  struct UFile;
  using Group = std::vector<int>;  // indexes into files_

  bool Cancelled() const {
    return cancel_.load(std::memory_order_relaxed) ||
           (abort_ && abort_->load(std::memory_order_relaxed));
  }
  // Opens a file closed to save descriptors again; false (and the file marked unreadable)
  // when it cannot be opened or is no longer the file first seen.
  bool EnsureOpen(UFile& f);
  void ReadSmall(int f, bool keep);
  void SettleGroup(const Group& g, int64_t range);
  void SplitByKey(std::vector<Group>& groups, int64_t range, int stage);
  void Lockstep(const Group& g, int64_t range, std::vector<Group>& parts);
  void LockstepOpen(const Group& g, int64_t range, std::vector<Group>& parts);
  void Settle(const Group& part);

  const std::atomic<bool>& cancel_;
  const std::atomic<bool>* abort_;
  const Run* run_ = nullptr;
  std::vector<UFile> files_;
  std::vector<int> itemFile_;  // item -> index into files_, -1 when missing
  // Byte buffers mapped straight from the kernel, of fixed size, kept from run to run and
  // unmapped at the end (never zero-filled again, and never leaving malloc's heap grown).
  class Buffer {
   public:
    explicit Buffer(size_t size) : size_(size) {}
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    char* Get();  // nullptr when it cannot be mapped
    size_t size() const { return size_; }

   private:
    size_t size_;
    char* data_ = nullptr;
  };
  Buffer kept_;  // copies of small files' bytes
  size_t keptUsed_ = 0;
  Buffer buf_;  // read buffers
};

}  // namespace tspot::engine
