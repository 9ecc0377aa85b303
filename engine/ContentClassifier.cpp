#include "engine/ContentClassifier.h"

#include <sys/mman.h>
#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/FileReader.h"
#include "engine/ForEachEqualKeyRun.h"

namespace tspot::engine {

namespace {

constexpr int64_t kBlock = 4096;                     // head and tail blocks
constexpr size_t kKeepBudget = size_t{1} << 18;      // copies of small files kept per run
constexpr size_t kLockstepBudget = size_t{1} << 19;  // buffers of one lockstep pass
constexpr size_t kMinChunk = size_t{16} << 10;
constexpr size_t kMaxChunk = size_t{1} << 19;
constexpr size_t kBufSize = kMaxChunk;  // read buffer: a chunk, a lockstep pass, a small file

struct Key {
  uint64_t lo = 0, hi = 0;
  friend bool operator==(const Key&, const Key&) = default;
  friend bool operator<(const Key& a, const Key& b) {
    return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
  }
};

Key KeyOf(const XXH128_hash_t& h) {
  return Key{h.low64, h.high64};
}

}  // namespace

struct ContentClassifier::UFile {
  int firstItem = 0;  // first item (in catalogue order) naming this file
  platform::FileId id;
  int64_t curSize = 0;
  int64_t range = -1;  // bytes compared; -1: cannot take part (ended early, unreadable)
  bool hashed = false;
  Key key;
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

ContentClassifier::Buffer::~Buffer() {
  if (data_) ::munmap(data_, size_);
}

char* ContentClassifier::Buffer::Get() {
  if (!data_) {
    void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) data_ = static_cast<char*>(p);
  }
  return data_;
}

ContentClassifier::ContentClassifier(const std::atomic<bool>& cancel,
                                     const std::atomic<bool>* abort,
                                     platform::DescriptorBudget& budget, size_t maxOpen)
    : cancel_(cancel),
      abort_(abort),
      budget_(budget),
      maxOpen_(std::clamp<size_t>(maxOpen, 2, kMaxOpen)),
      kept_(kKeepBudget),
      buf_(kBufSize) {
  static_assert(kSmall <= kBufSize && kLockstepBudget <= kBufSize);
}

ContentClassifier::~ContentClassifier() {
  for (XXH3_state_t* st : states_) XXH3_freeState(st);
}

void ContentClassifier::SetCache(ContentsCache* cache) {
  reader_.reset();
  cache_ = cache;
  if (cache_) reader_ = cache_->NewReader();
}

bool ContentClassifier::Classify(const Run& run, std::vector<ItemOutcome>& out) {
  lease_ = platform::DescriptorLease(budget_, 2, maxOpen_, &cancel_);
  if (reader_) reader_->Begin();
  bool done = lease_.count() > 0 && ClassifyRun(run, out);
  if (reader_) reader_->End();
  files_.clear();  // closes what is still open
  // A large run's vectors are not kept for the next runs, mostly small ones.
  constexpr size_t kKeptCapacity = 4096;
  if (files_.capacity() > kKeptCapacity) std::vector<UFile>().swap(files_);
  if (itemFile_.capacity() > kKeptCapacity) std::vector<int>().swap(itemFile_);
  open_ = 0;
  openOrder_.clear();
  keptUsed_ = 0;
  lease_.reset();
  return done && !Cancelled();
}

bool ContentClassifier::ClassifyRun(const Run& run, std::vector<ItemOutcome>& out) {
  run_ = &run;
  files_.clear();
  keptUsed_ = 0;
  const size_t n = run.items.size();
  out.assign(n, ItemOutcome{});
  itemFile_.assign(n, -1);
  files_.reserve(n);  // at most one file per item: never grown past what the run needs

  const int64_t size = run.size;
  const int64_t fixedRange = size >= 0 ? ComparedRange(size, run.opts.limit) : -1;

  // A run whose entries all name one file (a file and its links) needs no read at all; only
  // when the scan saw at least two files are small files read right away.
  bool manyFiles = false;
  {
    std::unordered_set<platform::FileId, platform::FileIdHash> seen;
    for (const RunItem& it : run.items) {
      if (!it.scanId.valid() || (!seen.empty() && !seen.count(it.scanId))) {
        manyFiles = true;
        break;
      }
      seen.insert(it.scanId);
    }
  }
  const bool readOnProbe = manyFiles && fixedRange > 0 && fixedRange <= kSmall;
  // Digests stand for whole files only: a run cut by "Compare first" is compared as always.
  useCache_ = cache_ && manyFiles && size > 0 && fixedRange == size;

  IdMap byId;
  probes_.clear();
  probeNext_ = probeEnd_ = 0;
  for (size_t i = 0; i < n; ++i) {
    if (Cancelled()) return false;
    const RunItem& item = run.items[i];
    ItemOutcome& o = out[i];
    const Probe* pr = readOnProbe ? ProbeFor(i, byId, fixedRange) : nullptr;
    if (useCache_ && item.scanId.valid()) {
      // The digest kept for the file as the scan saw it stands for its contents: the file is
      // neither opened nor looked at again. A second name of a file met before goes with it.
      bool hit = false, stale = false;
      std::optional<Digest> digest;
      if (auto it = byId.find(item.scanId); it != byId.end()) {
        hit = files_[static_cast<size_t>(it->second)].cached;
      } else if (pr && pr->cacheLooked) {
        digest = pr->digest;
        stale = pr->stale;
        hit = digest.has_value();
      } else if (reader_) {
        digest =
            reader_->Find({item.scanId, size, item.scanMTime, item.scanCTime}, item.name, stale);
        hit = digest.has_value();
      }
      if (hit) {
        o.exists = o.fresh = true;
        o.id = item.scanId;
        o.curSize = size;
        o.anchorOk = !item.path || platform::FileExists(*item.path);
        auto [it, isNew] = byId.try_emplace(o.id, static_cast<int>(files_.size()));
        itemFile_[i] = it->second;
        if (!isNew) continue;
        UFile& f = files_.emplace_back();
        f.firstItem = static_cast<int>(i);
        f.id = o.id;
        f.curSize = f.range = size;
        f.key = Key{digest->lo, digest->hi};
        f.hashed = f.whole = f.cached = true;
        ++fromCache_;
        if (stale) cache_->Touch({item.scanId, size, item.scanMTime, item.scanCTime});
        continue;
      }
    }
    struct stat st;
    bool found = false, readable = true;
    int err = 0;
    Fd fd;
    if (pr && pr->opened) {
      st = pr->st;  // opened and looked at by the batch (and closed)
      found = true;
    } else if (readOnProbe) {
      fd = OpenFile(item.name, st, err, false);
      found = fd.ok();
    }
    if (!found) {
      auto s = platform::Stat(item.name);
      if (s && S_ISREG(s->st_mode)) {
        st = *s;
        found = true;
        readable = !readOnProbe;  // open failed: unreadable (or replaced meanwhile)
      }
    }
    o.anchorOk = !item.path ? found : platform::FileExists(*item.path);
    if (!found) continue;
    o.exists = true;
    o.id = platform::IdOf(st);
    o.curSize = static_cast<int64_t>(st.st_size);
    o.fresh = size >= 0 && o.id == item.scanId && platform::MTimeNs(st) == item.scanMTime &&
              o.curSize == size;

    auto [it, isNew] = byId.try_emplace(o.id, static_cast<int>(files_.size()));
    itemFile_[i] = it->second;
    if (!isNew) continue;  // one file under another name: its bytes are those already seen
    UFile& f = files_.emplace_back();
    f.firstItem = static_cast<int>(i);
    f.id = o.id;
    f.curSize = o.curSize;
    f.mtime = platform::MTimeNs(st);
    f.ctime = platform::CTimeNs(st);
    f.learn = useCache_;
    if (size >= 0) {
      f.range = f.curSize >= fixedRange ? fixedRange : -1;  // a shorter file ended early
    } else {
      const int64_t lim = run.opts.limit;
      f.range = lim >= 0 && f.curSize >= lim ? lim : f.curSize;  // to its end, or the limit
    }
    if (!readable) Fail(f, err);
    if (readOnProbe && f.range > 0) {
      if (pr && pr->read) {
        f.key = Key{pr->keyLo, pr->keyHi};
        f.keptOff = pr->keptOff;
        f.hashed = f.everOpened = true;
        ++opened_;
        if (f.range == f.curSize) Learn(f);
      } else {
        Adopt(f, std::move(fd));  // none after the batch: ReadSmall opens it again
        ReadSmall(static_cast<int>(files_.size()) - 1, true);
      }
    }
  }

  // Files of equal compared range can be equal; sort them into such groups.
  std::vector<int> valid;
  for (size_t f = 0; f < files_.size(); ++f)
    if (files_[f].range >= 0) valid.push_back(static_cast<int>(f));
  ForEachEqualKeyRun(
      valid, [&](int f) { return files_[static_cast<size_t>(f)].range; },
      [&](std::span<const int> sameRange) {
        if (Cancelled()) return;
        Group g(sameRange.begin(), sameRange.end());
        std::sort(g.begin(), g.end());
        if (g.size() == 1)
          Settle(g);  // no other file of this length: nothing to compare it with
        else
          SettleGroup(g, files_[static_cast<size_t>(g[0])].range);
      });
  if (Cancelled()) return false;

  for (size_t i = 0; i < n; ++i) {
    if (itemFile_[i] < 0) continue;
    const UFile& f = files_[static_cast<size_t>(itemFile_[i])];
    out[i].cls = f.cls;
    out[i].err = f.err;
    out[i].byDigest = f.byDigest;
  }
  return true;
}

Fd ContentClassifier::OpenFile(const std::string& name, struct stat& st, int& err, bool mayDefer) {
  for (;;) {
    while (open_ >= lease_.count() && CloseOldest()) {
    }
    Fd fd = OpenForReading(name, st, &err);
    if (fd.ok() || !platform::OutOfDescriptors(err)) return fd;
    if (CloseOldest()) continue;
    if (mayDefer) return fd;
    if (Cancelled()) {
      err = ECANCELED;
      return fd;
    }
    budget_.WaitForRelease(std::chrono::milliseconds(10));
  }
}

bool ContentClassifier::CloseOldest() {
  while (!openOrder_.empty()) {
    auto it = std::find_if(openOrder_.begin(), openOrder_.end(), [&](int fi) {
      const UFile& f = files_[static_cast<size_t>(fi)];
      return !f.fd.ok() || !f.pinned;
    });
    if (it == openOrder_.end()) return false;
    UFile& f = files_[static_cast<size_t>(*it)];
    openOrder_.erase(it);
    if (f.fd.ok()) {
      Drop(f);
      return true;
    }
  }
  return false;
}

void ContentClassifier::Adopt(UFile& f, Fd fd) {
  Drop(f);
  f.fd = std::move(fd);
  if (!f.fd.ok()) return;
  if (!f.everOpened) ++opened_;
  f.everOpened = true;
  ++open_;
  openOrder_.push_back(static_cast<int>(&f - files_.data()));
}

void ContentClassifier::Drop(UFile& f) {
  if (!f.fd.ok()) return;
  f.fd.reset();
  --open_;
}

void ContentClassifier::Fail(UFile& f, int err) {
  f.range = -1;
  if (!ChangedSinceScan(err) && err != ECANCELED && f.err == 0) f.err = err;
  Drop(f);
}

bool ContentClassifier::ReadExactly(UFile& f, char* dst, size_t len, int64_t off) {
  const int64_t r = ReadAt(f.fd.get(), dst, len, off);
  if (r == static_cast<int64_t>(len)) return true;
  Fail(f, r < 0 ? errno : 0);  // a short read: the file ended early, so it changed
  return false;
}

bool ContentClassifier::EnsureOpen(UFile& f, bool mayDefer) {
  if (f.fd.ok()) return true;
  struct stat st;
  int err = 0;
  Fd fd = OpenFile(run_->items[static_cast<size_t>(f.firstItem)].name, st, err, mayDefer);
  if (!fd.ok()) {
    if (!(mayDefer && platform::OutOfDescriptors(err))) Fail(f, err);
    return false;
  }
  if (platform::IdOf(st) != f.id) {
    Fail(f, 0);
    return false;
  }
  Adopt(f, std::move(fd));
  return true;
}

// Reads the whole compared range of a small file and keys it; keeps a copy while the budget
// allows, so that equal keys can be confirmed without a second read.
void ContentClassifier::ReadSmall(int fi, bool keep) {
  UFile& f = files_[static_cast<size_t>(fi)];
  if (!EnsureOpen(f)) return;
  const size_t len = static_cast<size_t>(f.range);
  char* dst;
  if (keep && keptUsed_ + len <= kKeepBudget && kept_.Get()) {
    f.keptOff = keptUsed_;
    keptUsed_ += len;
    dst = kept_.Get() + f.keptOff;
  } else {
    dst = buf_.Get();
  }
  if (!dst) {  // no memory to read into: the file cannot take part
    Fail(f, ENOMEM);
    return;
  }
  if (!ReadExactly(f, dst, len, 0)) {
    if (f.keptOff != SIZE_MAX) keptUsed_ = f.keptOff;
    f.keptOff = SIZE_MAX;
  } else {
    f.key = KeyOf(XXH3_128bits(dst, len));
    f.hashed = true;
    if (f.range == f.curSize) Learn(f);
  }
  Drop(f);
}

void ContentClassifier::Learn(UFile& f) {
  f.whole = true;
  if (!f.learn) return;
  f.learn = false;
  cache_->Add({f.id, f.curSize, f.mtime, f.ctime}, Digest{f.key.lo, f.key.hi});
}

bool ContentClassifier::HashRange(UFile& f, int64_t range) {
  if (!EnsureOpen(f)) return false;
  AdviseSequential(f.fd.get());
  char* b = buf_.Get();
  if (!b) {
    Fail(f, ENOMEM);
    return false;
  }
  if (states_.empty()) states_.push_back(XXH3_createState());
  XXH3_state_t* state = states_[0];
  if (!state) {
    Fail(f, ENOMEM);
    return false;
  }
  XXH3_128bits_reset(state);
  for (int64_t off = 0; off < range; off += static_cast<int64_t>(kMaxChunk)) {
    if (Cancelled()) {
      if (f.range >= 0) Fail(f, 0);
      return false;
    }
    const auto len =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(kMaxChunk), range - off));
    if (!ReadExactly(f, b, len, off)) return false;
    XXH3_128bits_update(state, b, len);
  }
  f.key = KeyOf(XXH3_128bits_digest(state));
  if (range == f.curSize) Learn(f);
  return true;
}

void ContentClassifier::Settle(const Group& part, bool byDigest) {
  int first = *std::min_element(part.begin(), part.end());
  int cls = run_->items[static_cast<size_t>(files_[static_cast<size_t>(first)].firstItem)].index;
  for (int f : part) {
    files_[static_cast<size_t>(f)].cls = cls;
    files_[static_cast<size_t>(f)].byDigest = byDigest && part.size() > 1;
    Drop(files_[static_cast<size_t>(f)]);
  }
}

// The files with a cached digest are not read; each other file is read once, whole, for its
// digest (head and tail blocks could only tell it from the other unread files, not from the
// cached ones). Equal digests make the classes, as proposals.
void ContentClassifier::SettleByDigest(const Group& g, int64_t range) {
  Group known;
  for (int fi : g) {
    if (Cancelled()) return;
    UFile& f = files_[static_cast<size_t>(fi)];
    if (!f.whole) {
      if (range <= kSmall)
        ReadSmall(fi, false);
      else if (HashRange(f, range))
        Drop(f);
    }
    if (f.range >= 0 && f.whole) known.push_back(fi);
  }
  auto keyOf = [&](int f) { return files_[static_cast<size_t>(f)].key; };
  ForEachEqualKeyRun(
      known, keyOf, [&](std::span<const int> run) { Settle(Group(run.begin(), run.end()), true); });
}

void ContentClassifier::SettleGroup(const Group& g, int64_t range) {
  if (useCache_ && std::any_of(g.begin(), g.end(),
                               [&](int fi) { return files_[static_cast<size_t>(fi)].cached; })) {
    SettleByDigest(g, range);
    return;
  }
  auto keyOf = [&](int f) { return files_[static_cast<size_t>(f)].key; };
  std::vector<Group> parts;
  if (range == 0) {
    // Nothing to compare, but each file must still open.
    Group ok;
    for (int fi : g) {
      UFile& f = files_[static_cast<size_t>(fi)];
      if (EnsureOpen(f)) ok.push_back(fi);
      Drop(f);
    }
    if (!ok.empty()) Settle(ok);
    return;
  }
  if (range <= kSmall) {
    Group ok;
    for (int fi : g) {
      if (!files_[static_cast<size_t>(fi)].hashed) ReadSmall(fi, true);
      if (files_[static_cast<size_t>(fi)].range >= 0) ok.push_back(fi);
      if (Cancelled()) return;
    }
    ForEachEqualKeyRun(ok, keyOf, [&](std::span<const int> run) {
      if (Cancelled()) return;
      Group same(run.begin(), run.end());
      if (same.size() == 1) {
        Settle(same);
        return;
      }
      bool allKept = std::all_of(same.begin(), same.end(), [&](int fi) {
        return files_[static_cast<size_t>(fi)].keptOff != SIZE_MAX;
      });
      if (allKept) {
        // Equal keys propose; the kept bytes decide.
        std::vector<Group> exact;
        for (int fi : same) {
          const char* mine = kept_.Get() + files_[static_cast<size_t>(fi)].keptOff;
          auto it = std::find_if(exact.begin(), exact.end(), [&](const Group& p) {
            return std::memcmp(kept_.Get() + files_[static_cast<size_t>(p[0])].keptOff, mine,
                               static_cast<size_t>(range)) == 0;
          });
          if (it == exact.end())
            exact.push_back({fi});
          else
            it->push_back(fi);
        }
        for (const Group& p : exact) Settle(p);
      } else {
        parts.clear();
        Lockstep(same, range, parts);
        for (const Group& p : parts) Settle(p);
      }
    });
    return;
  }

  std::vector<Group> groups{g};
  SplitByKey(groups, range, 0);  // head
  SplitByKey(groups, range, 1);  // tail
  for (const Group& grp : groups) {
    if (Cancelled()) return;
    std::vector<Group> cand{grp};
    if (grp.size() > Cap()) SplitByKey(cand, range, 2);  // whole-file keys first
    for (const Group& c : cand) {
      parts.clear();
      Lockstep(c, range, parts);
      for (const Group& p : parts) Settle(p);
    }
  }
}

// Splits each group by a key of its files' bytes: 0 the head block, 1 the tail block, 2 the
// whole range. Files whose key stands alone are settled as distinct; files that fail to read
// drop out (class -1). Groups keep their files open between stages while they are small.
void ContentClassifier::SplitByKey(std::vector<Group>& groups, int64_t range, int stage) {
  auto keyOf = [&](int f) { return files_[static_cast<size_t>(f)].key; };
  std::vector<Group> next;
  for (const Group& g : groups) {
    Group ok;
    for (int fi : g) {
      if (Cancelled()) break;
      UFile& f = files_[static_cast<size_t>(fi)];
      bool good = true;
      if (stage < 2) {
        if (!EnsureOpen(f)) continue;
        const int64_t len = std::min(kBlock, range);
        const int64_t off = stage == 0 ? 0 : range - len;
        char* b = buf_.Get();
        if (!b) Fail(f, ENOMEM);
        good = b && ReadExactly(f, b, static_cast<size_t>(len), off);
        if (good) f.key = KeyOf(XXH3_128bits(b, static_cast<size_t>(len)));
      } else {
        good = HashRange(f, range);
      }
      if (!good) {
        if (f.range >= 0) Fail(f, 0);  // cancelled
        continue;
      }
      if (g.size() > Cap()) Drop(f);
      ok.push_back(fi);
    }
    ForEachEqualKeyRun(ok, keyOf, [&](std::span<const int> run) {
      if (run.size() == 1)
        Settle(Group(run.begin(), run.end()));
      else
        next.emplace_back(run.begin(), run.end());
    });
  }
  groups = std::move(next);
}

// Exact partition of `g` by the bytes of the compared range. At most Cap() files are read in
// step; a larger group is taken in batches, each with one file of every part found so far.
// Files that found no descriptor free are put back for a later batch.
void ContentClassifier::Lockstep(const Group& g, int64_t range, std::vector<Group>& parts) {
  std::vector<Group> acc;
  std::deque<int> pending(g.begin(), g.end());
  auto liveRep = [&](const Group& part) {
    auto it = std::find_if(part.begin(), part.end(),
                           [&](int fi) { return files_[static_cast<size_t>(fi)].range >= 0; });
    return it == part.end() ? -1 : *it;
  };
  size_t room = Cap();  // files a batch can open at once
  while (!pending.empty() && !Cancelled()) {
    size_t live = 0;
    for (const Group& part : acc) live += liveRep(part) >= 0 ? 1 : 0;
    if (live > 0 && live + 1 > room) {
      // More parts than files that can be open at once (descriptors ran short): the next
      // file is compared with one file of each part in turn, two files at a time.
      PlacePairwise(pending.front(), acc, range);
      pending.pop_front();
      continue;
    }
    Group batch;
    std::vector<int> repOf;  // rep file -> acc index
    for (size_t k = 0; k < acc.size(); ++k) {
      const int r = liveRep(acc[k]);
      if (r < 0) continue;
      batch.push_back(r);
      repOf.push_back(static_cast<int>(k));
    }
    const size_t reps = batch.size();
    size_t take = reps + 1 < room ? room - reps : 1;
    for (; take > 0 && !pending.empty(); --take) {
      batch.push_back(pending.front());
      pending.pop_front();
    }
    std::vector<Group> sub;
    Group deferred;
    LockstepOpen(batch, reps, range, sub, deferred);
    for (int fi : batch) Drop(files_[static_cast<size_t>(fi)]);
    if (!deferred.empty()) room = std::max<size_t>(2, batch.size() - deferred.size());
    pending.insert(pending.begin(), deferred.begin(), deferred.end());
    for (Group& p : sub) {
      int target = -1;
      for (int fi : p) {
        auto it = std::find(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(reps), fi);
        if (it != batch.begin() + static_cast<std::ptrdiff_t>(reps)) {
          target = repOf[static_cast<size_t>(it - batch.begin())];
          break;
        }
      }
      if (target < 0) {
        acc.push_back(std::move(p));
        continue;
      }
      for (int fi : p)
        if (std::find(acc[static_cast<size_t>(target)].begin(),
                      acc[static_cast<size_t>(target)].end(),
                      fi) == acc[static_cast<size_t>(target)].end())
          acc[static_cast<size_t>(target)].push_back(fi);
    }
  }
  for (Group& p : acc) {
    Group ok;
    for (int fi : p)
      if (files_[static_cast<size_t>(fi)].range >= 0) ok.push_back(fi);
    if (!ok.empty()) parts.push_back(std::move(ok));
  }
}

// Puts file `fi` into the part of `acc` whose bytes it shares, comparing it with one file of
// each part in turn, or into a part of its own.
void ContentClassifier::PlacePairwise(int fi, std::vector<Group>& acc, int64_t range) {
  for (Group& part : acc) {
    for (;;) {
      auto rep = std::find_if(part.begin(), part.end(),
                              [&](int f) { return files_[static_cast<size_t>(f)].range >= 0; });
      if (rep == part.end() || Cancelled()) break;
      const int r = *rep;
      std::vector<Group> sub;
      Group deferred;  // stays empty: a pair never defers
      LockstepOpen({r, fi}, 1, range, sub, deferred);
      Drop(files_[static_cast<size_t>(r)]);
      Drop(files_[static_cast<size_t>(fi)]);
      if (files_[static_cast<size_t>(fi)].range < 0) return;   // it could not be read
      if (files_[static_cast<size_t>(r)].range < 0) continue;  // try another of the part
      if (sub.size() == 1) {
        part.push_back(fi);
        return;
      }
      break;  // differs from this part
    }
    if (Cancelled()) return;
  }
  acc.push_back({fi});
}

// Reads the files of `g` (the first `reps` of them stand for parts found before) in step.
// When the descriptors run out after at least one new file and one other are open, the files
// not opened yet go to `deferred`, untouched.
void ContentClassifier::LockstepOpen(const Group& g, size_t reps, int64_t range,
                                     std::vector<Group>& parts, Group& deferred) {
  Group live;
  size_t opened = 0;  // files beyond the reps that are open
  // Every file is opened afresh, in order (a few opens cost nothing beside the reads): files
  // kept open from earlier stages could otherwise hold the descriptors that the files read
  // first here need.
  while (CloseOldest()) {
  }
  for (size_t k = 0; k < g.size(); ++k) {
    UFile& f = files_[static_cast<size_t>(g[k])];
    if (f.range < 0) continue;
    if (!deferred.empty()) {
      deferred.push_back(g[k]);
      continue;
    }
    const bool mayDefer = opened > 0 && live.size() >= 2;
    if (!EnsureOpen(f, mayDefer)) {
      if (f.range >= 0) deferred.push_back(g[k]);  // no descriptor free now
      continue;
    }
    f.pinned = true;
    if (k >= reps) ++opened;
    if (range > static_cast<int64_t>(kMaxChunk)) AdviseSequential(f.fd.get());
    live.push_back(g[k]);
  }
  for (int fi : g) files_[static_cast<size_t>(fi)].pinned = false;
  if (live.size() < 2) {
    for (int fi : live) parts.push_back({fi});
    return;
  }
  size_t chunk = std::clamp(kLockstepBudget / live.size(), kMinChunk, kMaxChunk);
  chunk = std::min(chunk, buf_.size() / live.size());  // batches with many parts found
  if (static_cast<int64_t>(chunk) > range) chunk = static_cast<size_t>(range);
  char* base = buf_.Get();
  if (!base || chunk == 0) {  // no memory to compare in: none of them can be called equal
    for (int fi : live) Fail(files_[static_cast<size_t>(fi)], ENOMEM);
    return;
  }
  // Slot of each live file in the buffer.
  std::unordered_map<int, size_t> slot;
  for (size_t k = 0; k < live.size(); ++k) slot[live[k]] = k;
  auto bytesOf = [&](int fi) { return base + slot[fi] * chunk; };
  // Files whose digest the cache still needs are hashed as they are read; those read to the
  // end then leave it there (a file that parts from the others early is not read further).
  while (states_.size() < live.size()) states_.push_back(XXH3_createState());
  auto stateOf = [&](int fi) -> XXH3_state_t* {
    const UFile& f = files_[static_cast<size_t>(fi)];
    return f.learn && range == f.curSize ? states_[slot[fi]] : nullptr;
  };
  for (int fi : live)
    if (XXH3_state_t* st = stateOf(fi)) XXH3_128bits_reset(st);

  std::vector<Group> open{live};
  for (int64_t off = 0; off < range && !open.empty(); off += static_cast<int64_t>(chunk)) {
    if (Cancelled()) return;
    const auto len =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunk), range - off));
    std::vector<Group> next;
    for (const Group& s : open) {
      std::vector<Group> split;
      for (int fi : s) {
        UFile& f = files_[static_cast<size_t>(fi)];
        if (!ReadExactly(f, bytesOf(fi), len, off)) continue;  // ended early or failed
        if (XXH3_state_t* st = stateOf(fi)) {
          XXH3_128bits_update(st, bytesOf(fi), len);
          if (off + static_cast<int64_t>(len) == range) {  // read to its end
            f.key = KeyOf(XXH3_128bits_digest(st));
            Learn(f);
          }
        }
        auto it = std::find_if(split.begin(), split.end(), [&](const Group& p) {
          return std::memcmp(bytesOf(p[0]), bytesOf(fi), len) == 0;
        });
        if (it == split.end())
          split.push_back({fi});
        else
          it->push_back(fi);
      }
      for (Group& p : split) {
        if (p.size() == 1) {
          Drop(files_[static_cast<size_t>(p[0])]);
          parts.push_back(std::move(p));
        } else {
          next.push_back(std::move(p));
        }
      }
    }
    open = std::move(next);
  }
  for (Group& p : open) parts.push_back(std::move(p));
}

}  // namespace tspot::engine
