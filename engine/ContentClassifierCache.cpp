// The comparison's use of the contents cache: digests taken instead of reads, digests of
// files read whole left for it, and groups settled by digests (see ContentClassifier's class
// comment).

#include <algorithm>
#include <optional>

#include "engine/ClassifierParts.h"
#include "engine/ContentClassifier.h"
#include "engine/ForEachEqualKeyRun.h"

namespace tspot::engine {

using namespace classifier;

void ContentClassifier::SetCache(ContentsCache* cache) {
  reader_.reset();
  cache_ = cache;
  if (cache_) reader_ = cache_->NewReader();
}

// The digest kept for the file as the scan saw it stands for its contents: the file is
// neither opened nor looked at again. A second name of a file met before goes with it.
bool ContentClassifier::TakeCached(size_t i, const Probe* pr, IdMap& byId, ItemOutcome& o) {
  const RunItem& item = run_->items[i];
  const int64_t size = run_->size;
  bool hit = false, stale = false;
  std::optional<Digest> digest;
  if (auto it = byId.find(item.scanId); it != byId.end()) {
    hit = files_[static_cast<size_t>(it->second)].cached;
  } else if (pr && pr->cacheLooked) {
    digest = pr->digest;
    stale = pr->stale;
    hit = digest.has_value();
  } else if (reader_) {
    digest = reader_->Find({item.scanId, size, item.scanMTime, item.scanCTime},
                           static_cast<size_t>(item.index), item.name, stale);
    hit = digest.has_value();
  }
  if (!hit) return false;
  o.exists = o.fresh = true;
  o.id = item.scanId;
  o.curSize = size;
  o.anchorOk = !item.path || platform::FileExists(*item.path);
  auto [it, isNew] = byId.try_emplace(o.id, static_cast<int>(files_.size()));
  itemFile_[i] = it->second;
  if (!isNew) return true;
  UFile& f = files_.emplace_back();
  f.firstItem = static_cast<int>(i);
  f.id = o.id;
  f.curSize = f.range = size;
  f.key = Key{digest->lo, digest->hi};
  f.hashed = f.whole = f.cached = true;
  ++fromCache_;
  if (stale) cache_->Touch({item.scanId, size, item.scanMTime, item.scanCTime}, *digest);
  return true;
}

void ContentClassifier::Learn(UFile& f) {
  f.whole = true;
  if (!f.learn) return;
  f.learn = false;
  cache_->Add({f.id, f.curSize, f.mtime, f.ctime}, Digest{f.key.lo, f.key.hi});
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

}  // namespace tspot::engine
