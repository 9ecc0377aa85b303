#include "engine/CacheReadAhead.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/IsEqual.h"

namespace tspot::engine {

namespace {

// The wanted files of one file system are handed to the cache in slices of their inode range,
// each sorted on its own: the list of (inode, entry) pairs alive at once holds about
// `sliceFiles` files (256Ki by default: 4 MiB), or an eighth of the file system's when that
// is more (so that the catalogue is gone over at most about eight times more).
constexpr size_t kMostSlices = 8;
// Buckets of the inode range counted to cut it into slices of about equal numbers of files.
constexpr size_t kBuckets = 4096;

}  // namespace

void ReadCacheAhead(const SearchResult& eng, ContentsCache& cache, CancelFlag& cancel,
                    size_t sliceFiles) {
  const auto& list = eng.FileRecords;
  const size_t n = list.size();
  // Each entry the comparison takes, of device `dev`: in runs of two or more of equal size.
  auto forEachWanted = [&](dev_t dev, auto&& take) {
    for (size_t i = 0; i < n;) {
      size_t e = i + 1;
      while (e < n && list[e].Size == list[i].Size) ++e;
      if (e - i >= 2)
        for (size_t k = i; k < e; ++k)
          if (list[k].Id.valid() && list[k].Id.dev == dev) take(k);
      i = e;
    }
  };
  // The devices, in the order met, with an entry of each.
  std::vector<std::pair<dev_t, size_t>> devices;
  for (size_t i = 0; i < n;) {
    size_t e = i + 1;
    while (e < n && list[e].Size == list[i].Size) ++e;
    if (e - i >= 2)
      for (size_t k = i; k < e; ++k) {
        if (!list[k].Id.valid()) continue;
        const dev_t dev = list[k].Id.dev;
        if (std::none_of(devices.begin(), devices.end(), [&](auto& d) { return d.first == dev; }))
          devices.emplace_back(dev, k);
      }
    i = e;
  }

  for (const auto& [dev, someEntry] : devices) {
    if (cancel.Poll()) return;
    // The store orders inodes as signed numbers; offsets from the lowest are taken unsigned.
    size_t count = 0;
    int64_t low = INT64_MAX, high = INT64_MIN;
    forEachWanted(dev, [&](size_t k) {
      const auto ino = static_cast<int64_t>(list[k].Id.ino);
      low = std::min(low, ino);
      high = std::max(high, ino);
      ++count;
    });
    const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
    const uint64_t width = span / kBuckets + 1;
    auto bucketOf = [&](size_t k) {
      return static_cast<size_t>((list[k].Id.ino - static_cast<uint64_t>(low)) / width);
    };
    // Slices: runs of whole buckets holding about `perSlice` files (a bucket holding more is a
    // slice of its own). slices[s] is the first bucket of slice s.
    std::vector<size_t> inBucket(kBuckets, 0);
    forEachWanted(dev, [&](size_t k) { ++inBucket[bucketOf(k)]; });
    const size_t perSlice = std::max(sliceFiles, (count + kMostSlices - 1) / kMostSlices);
    std::vector<size_t> slices{0};
    for (size_t b = 0, filled = 0; b < kBuckets; ++b) {
      if (filled > 0 && filled + inBucket[b] > perSlice) {
        slices.push_back(b);
        filled = 0;
      }
      filled += inBucket[b];
    }
    slices.push_back(kBuckets);
    inBucket = {};

    struct Wanted {
      int64_t ino;     // as the table orders it
      uint32_t index;  // catalogue entry
    };
    std::vector<Wanted> wanted;
    size_t slice = 0, at = 0, handed = 0;
    auto fill = [&] {
      wanted.clear();
      forEachWanted(dev, [&](size_t k) {
        const size_t b = bucketOf(k);
        if (b >= slices[slice] && b < slices[slice + 1])
          wanted.push_back({static_cast<int64_t>(list[k].Id.ino), static_cast<uint32_t>(k)});
      });
      std::sort(wanted.begin(), wanted.end(),
                [](const Wanted& a, const Wanted& b) { return a.ino < b.ino; });
      at = 0;
    };
    fill();
    auto next = [&](CachedFile& f, size_t& index) {
      while (at == wanted.size()) {
        if (++slice + 1 >= slices.size()) return false;
        fill();
      }
      // The observer is asked now and then: the pass over a million files takes a while.
      if (++handed % 16384 == 0 && cancel.Poll()) return false;
      index = wanted[at++].index;
      const FileRecord& r = list[index];
      f = {r.Id, r.Size, r.MTime, r.CTime};
      return true;
    };
    cache.ReadAhead(dev, ContentName(list[someEntry]), count, n, next);
  }
}

}  // namespace tspot::engine
