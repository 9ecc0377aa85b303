// The lockstep reads of the comparison: files of equal keys read in step, chunk by chunk,
// until they part or end (see ContentClassifier's class comment).

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include "engine/ClassifierParts.h"
#include "engine/ContentClassifier.h"
#include "engine/FileReader.h"

namespace tspot::engine {

using namespace classifier;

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
