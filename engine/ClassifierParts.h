#pragma once
// What the comparison's own source files share (ContentClassifier*.cpp): buffer sizes, the key of a
// file's bytes, and the per-file record. Not for other users of the classifier.

#include <xxhash.h>

#include <cstddef>
#include <cstdint>

#include "engine/ContentClassifier.h"

namespace tspot::engine::classifier {

inline constexpr int64_t kBlock = 4096;                     // head and tail blocks
inline constexpr size_t kKeepBudget = size_t{1} << 18;      // copies of small files kept per run
inline constexpr size_t kLockstepBudget = size_t{1} << 19;  // buffers of one lockstep pass
inline constexpr size_t kMinChunk = size_t{16} << 10;
inline constexpr size_t kMaxChunk = size_t{1} << 19;
inline constexpr size_t kBufSize =
    kMaxChunk;  // read buffer: a chunk, a lockstep pass, a small file

struct Key {
  uint64_t lo = 0, hi = 0;
  friend bool operator==(const Key&, const Key&) = default;
  friend bool operator<(const Key& a, const Key& b) {
    return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
  }
};

inline Key KeyOf(const XXH128_hash_t& h) {
  return Key{h.low64, h.high64};
}

}  // namespace tspot::engine::classifier

namespace tspot::engine {

struct ContentClassifier::UFile {
  int firstItem = 0;  // first item (in catalogue order) naming this file
  platform::FileId id;
  int64_t curSize = 0;
  int64_t range = -1;  // bytes compared; -1: cannot take part (ended early, unreadable)
  bool hashed = false;
  classifier::Key key;
  size_t keptOff = SIZE_MAX;  // offset of a kept copy in kept_
  int cls = -1;
  int err = 0;            // why it could not be read, when not a change
  bool pinned = false;    // being read in step: not closed to make room
  bool whole = false;     // key is the digest of the whole file
  bool cached = false;    // that digest came from the cache; the file is not read
  bool learn = false;     // a digest of the whole file goes to the cache (once)
  bool byDigest = false;  // its class rests on digests
  bool everOpened = false;
  int64_t mtime = 0, ctime = 0;  // as looked at before reading, recorded with the digest
  Fd fd;                         // open while the file is being compared
};

}  // namespace tspot::engine
