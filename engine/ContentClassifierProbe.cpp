// The batched first look at a run of small files (see ContentClassifier's class comment).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <cerrno>

#include "engine/ContentClassifier.h"

namespace tspot::engine {

namespace {

// The ring takes a read and a close per file.
constexpr unsigned kRingDepth = 2 * ContentClassifier::kMaxOpen;
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
constexpr size_t kMostProbes = 4 * ContentClassifier::kMaxOpen;

}  // namespace

const ContentClassifier::Probe* ContentClassifier::ProbeFor(size_t i, const IdMap& byId,
                                                            int64_t len) {
  if (!batched_) return nullptr;
  if (i >= probeEnd_) {
    if (!ringTried_) {
      ringTried_ = true;
      ring_ = platform::IoRing::Make(kRingDepth);
    }
    if (!ring_ || !ring_->ok()) {
      ring_.reset();
      return nullptr;
    }
    ProbeAhead(i, byId, len);
  }
  while (probeNext_ < probes_.size() && probes_[probeNext_].item < i) ++probeNext_;
  if (probeNext_ < probes_.size() && probes_[probeNext_].item == i) return &probes_[probeNext_];
  return nullptr;
}

// Considers the items from `start` on, until a descriptor share of them is to be opened.
// Items whose file the run has met already (an earlier name of it) are left to the loop, which
// neither opens nor reads them twice.
void ContentClassifier::ProbeAhead(size_t start, const IdMap& byId, int64_t len) {
  probes_.clear();
  probeNext_ = 0;
  const std::vector<RunItem>& items = run_->items;
  const size_t room = lease_.count() > open_ ? lease_.count() - open_ : 0;
  if (room < 2) {  // too few descriptors to gain anything: this item the ordinary way
    probeEnd_ = start + 1;
    return;
  }
  // No more files than the buffers hold: one opened without room would be opened again.
  const size_t n = static_cast<size_t>(len);
  const size_t fit = (kept_.size() - keptUsed_) / n + buf_.size() / n;
  const size_t cap = std::min({room, kMaxOpen, fit});
  std::vector<platform::FileId> ids;  // files of this batch, as the scan saw them
  std::vector<size_t> toOpen;         // indexes into probes_
  size_t j = start;
  // Files the cache knows are not opened, but still take a place: a batch stays small.
  for (; j < items.size() && toOpen.size() < cap && probes_.size() < kMostProbes; ++j) {
    const RunItem& item = items[j];
    if (item.scanId.valid()) {
      if (byId.count(item.scanId) || std::find(ids.begin(), ids.end(), item.scanId) != ids.end())
        continue;
      ids.push_back(item.scanId);
    }
    Probe& p = probes_.emplace_back();
    p.item = j;
    if (useCache_ && reader_ && item.scanId.valid()) {
      p.cacheLooked = true;
      p.digest = reader_->Find({item.scanId, run_->size, item.scanMTime, item.scanCTime},
                               static_cast<size_t>(item.index), item.name, p.stale);
      if (p.digest) continue;  // not opened at all
    }
    toOpen.push_back(probes_.size() - 1);
  }
  probeEnd_ = j;
  if (toOpen.empty()) return;
  // Opened and read in the order of the files' inodes, which on most file systems follows
  // where their metadata and data lie: fewer seeks on a disk that seeks, when not cached.
  std::sort(toOpen.begin(), toOpen.end(), [&](size_t a, size_t b) {
    const platform::FileId& x = items[probes_[a].item].scanId;
    const platform::FileId& y = items[probes_[b].item].scanId;
    return x.dev != y.dev ? x.dev < y.dev : x.ino < y.ino;
  });

  // Opens the probes_ named by `which` with `flags`, each from the searched folder it lies
  // under; `fds` gets a descriptor or -errno for each.
  auto openAll = [&](const std::vector<size_t>& which, int flags, std::vector<int>& fds) {
    std::vector<const char*> names;
    std::vector<int> folders;
    for (size_t k : which) {
      const RunItem& item = items[probes_[k].item];
      names.push_back(item.OpenName());
      folders.push_back(item.folder);
    }
    fds.assign(which.size(), -ECANCELED);
    ring_->OpenAll(names, flags, fds, folders);
  };
  std::vector<int> fds;
  openAll(toOpen, kOpenFlags | O_NOATIME, fds);
  // Without owning a file, O_NOATIME is refused: those names again without it.
  std::vector<size_t> again;  // indexes into toOpen
  std::vector<size_t> againProbes;
  for (size_t k = 0; k < fds.size(); ++k)
    if (fds[k] == -EPERM) {
      again.push_back(k);
      againProbes.push_back(toOpen[k]);
    }
  if (!again.empty()) {
    std::vector<int> fds2;
    openAll(againProbes, kOpenFlags, fds2);
    for (size_t k = 0; k < again.size(); ++k) fds[again[k]] = fds2[k];
  }

  // Each file opened is looked at through its descriptor, so that what is read is the file
  // whose identity and times are recorded. Shorter files, and other kinds, are left to the loop.
  size_t scratchUsed = 0;
  std::vector<platform::IoRing::ReadClose> reads;
  std::vector<size_t> readOf;  // probes_ index of each read
  for (size_t k = 0; k < fds.size(); ++k) {
    if (fds[k] < 0) continue;
    Probe& p = probes_[toOpen[k]];
    if (::fstat(fds[k], &p.st) != 0 || !S_ISREG(p.st.st_mode)) {
      ::close(fds[k]);
      continue;
    }
    p.opened = true;
    if (p.st.st_size < len) {
      ::close(fds[k]);
      continue;
    }
    char* dst = TakeKept(n, p.keptOff);
    if (!dst && scratchUsed + n <= buf_.size() && buf_.Get()) {
      dst = buf_.Get() + scratchUsed;
      scratchUsed += n;
    }
    if (!dst) {
      ::close(fds[k]);
      continue;
    }
    reads.push_back({fds[k], dst, n, 0, 0});
    readOf.push_back(toOpen[k]);
  }
  ring_->ReadAndCloseAll(reads);
  for (size_t r = 0; r < reads.size(); ++r) {
    Probe& p = probes_[readOf[r]];
    if (reads[r].result == static_cast<int64_t>(n)) {
      const XXH128_hash_t h = XXH3_128bits(reads[r].dst, n);
      p.read = true;
      p.keyLo = h.low64;
      p.keyHi = h.high64;
    } else {
      // Read again by the loop, which then tells an early end from an error. The kept room
      // stays spent unless it was the last taken.
      if (p.keptOff != SIZE_MAX && p.keptOff + n == keptUsed_) keptUsed_ = p.keptOff;
      p.keptOff = SIZE_MAX;
    }
  }
}

}  // namespace tspot::engine
