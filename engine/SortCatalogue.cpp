// The catalogue's order for grouping: by size, then by Target's bytes, ties in scan order.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Search.h"

namespace tspot::engine {

namespace {

struct Key {
  int64_t size;
  uint32_t index;
};

// Orders keys by size, then index, in place: no second array of keys alive beside the first
// (at a million files, 16 MB less at the peak of the search). Ties need no stable order of
// their own: each run of equal size is ordered again by Target, then index.
void SortBySize(std::vector<Key>& keys) {
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.size != b.size ? a.size < b.size : a.index < b.index;
  });
}

// Orders each run of equal sizes in keys[begin, end) by Target. The run's Targets are copied
// once, side by side into one buffer, and sorted there: a large run compares its entries many
// times, and reading them from the records would chase the catalogue's pointers at random each
// time. The index breaks ties as a stable sort would.
void SortRunsByTarget(const Catalogue& list, std::vector<Key>& keys, size_t begin, size_t end) {
  struct Text {
    size_t offset, length;
    uint32_t index;
  };
  std::string buffer;
  std::vector<Text> texts;
  for (size_t b = begin; b < end;) {
    size_t e = b + 1;
    while (e < end && keys[e].size == keys[b].size) ++e;
    if (e - b >= 2) {
      buffer.clear();
      texts.clear();
      for (size_t k = b; k < e; ++k) {
        const auto [head, tail] = list[keys[k].index].TargetPieces();
        texts.push_back({buffer.size(), head.size() + tail.size(), keys[k].index});
        buffer += head;
        buffer += tail;
      }
      const std::string_view all = buffer;
      std::sort(texts.begin(), texts.end(), [&](const Text& x, const Text& y) {
        const int c = all.substr(x.offset, x.length).compare(all.substr(y.offset, y.length));
        return c != 0 ? c < 0 : x.index < y.index;
      });
      for (size_t k = b; k < e; ++k) keys[k].index = texts[k - b].index;
    }
    b = e;
  }
}

}  // namespace

void SortCatalogue(SearchResult& eng) {
  // Sorts (size, index) keys without touching a record, then orders each size run by Target,
  // then moves each record once along the cycles of the permutation: no second catalogue.
  auto& list = eng.FileRecords;
  const size_t n = list.size();
  std::vector<Key> keys(n);
  for (size_t i = 0; i < n; ++i) keys[i] = Key{list[i].Size, static_cast<uint32_t>(i)};
  SortBySize(keys);

  // The runs are ordered on two threads, split at a run's end near the middle: the search's
  // other threads are idle while the catalogue is sorted. Records are only read meanwhile.
  constexpr size_t kTwoThreadsFrom = 4096;
  size_t half = n;
  if (n >= kTwoThreadsFrom) {
    half = n / 2;
    while (half < n && keys[half].size == keys[half - 1].size) ++half;
  }
  if (half > 0 && half < n) {
    std::thread second([&] { SortRunsByTarget(list, keys, half, n); });
    SortRunsByTarget(list, keys, 0, half);
    second.join();
  } else {
    SortRunsByTarget(list, keys, 0, n);
  }

  // keys[i].index is the old position of the record that belongs at i. Each record moves once
  // along the cycles of that permutation; each visited place is marked by setting its index to
  // itself (the keys serve as the permutation: no array of their size beside them).
  for (size_t start = 0; start < n; ++start) {
    if (keys[start].index == start) continue;
    FileRecord held = std::move(list[start]);
    size_t i = start;
    while (keys[i].index != start) {
      const size_t from = keys[i].index;
      list[i] = std::move(list[from]);
      keys[i].index = static_cast<uint32_t>(i);
      i = from;
    }
    list[i] = std::move(held);
    keys[i].index = static_cast<uint32_t>(i);
  }
}

}  // namespace tspot::engine
