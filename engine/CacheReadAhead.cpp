#include "engine/CacheReadAhead.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/IsEqual.h"

namespace tspot::engine {

void ReadCacheAhead(const SearchResult& eng, ContentsCache& cache, CancelFlag& cancel) {
  const auto& list = eng.FileRecords;
  const size_t n = list.size();
  struct Wanted {
    int64_t ino;     // as the table orders it
    uint32_t index;  // catalogue entry
    uint32_t fs;     // in `devices`
  };
  // Each run of equal size that the comparison takes, run by run.
  auto forEachWanted = [&](auto&& take) {
    for (size_t i = 0; i < n;) {
      size_t e = i + 1;
      while (e < n && list[e].Size == list[i].Size) ++e;
      if (e - i >= 2)
        for (size_t k = i; k < e; ++k)
          if (list[k].Id.valid()) take(k);
      i = e;
    }
  };
  size_t count = 0;
  forEachWanted([&](size_t) { ++count; });
  if (count == 0) return;
  std::vector<dev_t> devices;
  std::vector<Wanted> wanted;
  wanted.reserve(count);  // exactly: no doubling past it
  forEachWanted([&](size_t k) {
    const dev_t dev = list[k].Id.dev;
    auto d = std::find(devices.begin(), devices.end(), dev);
    if (d == devices.end()) d = devices.insert(devices.end(), dev);
    wanted.push_back({static_cast<int64_t>(list[k].Id.ino), static_cast<uint32_t>(k),
                      static_cast<uint32_t>(d - devices.begin())});
  });
  std::sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) {
    return a.fs != b.fs ? a.fs < b.fs : a.ino < b.ino;
  });
  for (size_t b = 0; b < wanted.size() && !cancel.Poll();) {
    size_t e = b;
    while (e < wanted.size() && wanted[e].fs == wanted[b].fs) ++e;
    size_t at = b;
    auto next = [&](CachedFile& f) {
      // The observer is asked now and then: the pass over a million files takes a while.
      if (at == e || ((at - b) % 16384 == 0 && at > b && cancel.Poll())) return false;
      const FileRecord& r = list[wanted[at++].index];
      f = {r.Id, r.Size, r.MTime, r.CTime};
      return true;
    };
    cache.ReadAhead(devices[wanted[b].fs], ContentName(list[wanted[b].index]), e - b, next);
    b = e;
  }
}

}  // namespace tspot::engine
