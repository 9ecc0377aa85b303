#include "engine/ContentClassifier.h"

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/ClassifierParts.h"
#include "engine/FileReader.h"
#include "engine/ForEachEqualKeyRun.h"

namespace tspot::engine {

using namespace classifier;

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
    if (useCache_ && item.scanId.valid() && TakeCached(i, pr, byId, o)) continue;
    struct stat st;
    bool found = false, readable = true;
    int err = 0;
    Fd fd;
    if (pr && pr->opened) {
      st = pr->st;  // opened and looked at by the batch (and closed)
      found = true;
    } else if (readOnProbe) {
      fd = OpenFile(item, st, err, false);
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
    // Only files of a file system the cache can name again are worth a digest.
    f.learn = useCache_ && cache_->Keeps(o.id.dev, item.name);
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

// Reads the whole compared range of a small file and keys it; keeps a copy while the budget
// allows, so that equal keys can be confirmed without a second read.
void ContentClassifier::ReadSmall(int fi, bool keep) {
  UFile& f = files_[static_cast<size_t>(fi)];
  if (!EnsureOpen(f)) return;
  const size_t len = static_cast<size_t>(f.range);
  char* dst = keep ? TakeKept(len, f.keptOff) : nullptr;
  if (!dst) dst = buf_.Get();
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

char* ContentClassifier::TakeKept(size_t len, size_t& off) {
  if (keptUsed_ + len > kept_.size() || !kept_.Get()) return nullptr;
  off = keptUsed_;
  keptUsed_ += len;
  return kept_.Get() + off;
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

}  // namespace tspot::engine
