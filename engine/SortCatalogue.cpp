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

// A sort key: an entry's size and its index in scan order, ordered by size, then index.
struct WideKey {
  int64_t size;
  uint32_t index;
  friend bool operator<(const WideKey& a, const WideKey& b) {
    return a.size != b.size ? a.size < b.size : a.index < b.index;
  }
};
struct WideCodec {
  using Key = WideKey;
  int64_t Size(const Key& k) const { return k.size; }
  uint32_t Index(const Key& k) const { return k.index; }
  void SetIndex(Key& k, uint32_t i) const { k.index = i; }
};

// The same in 8 bytes, when the sizes and indexes of the catalogue fit side by side: size + 1
// (a missing file's -1 becomes 0) in the high bits, the index in the low `bits`. Comparing
// the numbers compares (size, index). At ten million files 24 bits hold the index and sizes
// up to 1 TiB fit: half the memory of the wide key at the peak of the search, and a faster
// sort. A catalogue with a larger file takes the wide key.
struct PackedCodec {
  using Key = uint64_t;
  unsigned bits;
  int64_t Size(Key k) const { return static_cast<int64_t>(k >> bits) - 1; }
  uint32_t Index(Key k) const { return static_cast<uint32_t>(k & ((Key{1} << bits) - 1)); }
  void SetIndex(Key& k, uint32_t i) const { k = (k >> bits << bits) | i; }
};

// Orders keys by size, then index, in place: no second array of keys alive beside the first.
// Ties need no stable order of their own: each run of equal size is ordered again by Target,
// then index.
template <class Key>
void SortBySize(std::vector<Key>& keys) {
  std::sort(keys.begin(), keys.end());
}

// Orders each run of equal sizes in keys[begin, end) by Target. The run's Targets are copied
// once, side by side into one buffer, and sorted there: a large run compares its entries many
// times, and reading them from the records would chase the catalogue's pointers at random each
// time. The index breaks ties as a stable sort would.
template <class Codec>
void SortRunsByTarget(const Catalogue& list, const Codec& codec,
                      std::vector<typename Codec::Key>& keys, size_t begin, size_t end) {
  struct Text {
    size_t offset, length;
    uint32_t index;
  };
  std::string buffer;
  std::vector<Text> texts;
  for (size_t b = begin; b < end;) {
    size_t e = b + 1;
    while (e < end && codec.Size(keys[e]) == codec.Size(keys[b])) ++e;
    if (e - b >= 2) {
      buffer.clear();
      texts.clear();
      for (size_t k = b; k < e; ++k) {
        const auto [head, tail] = list[codec.Index(keys[k])].TargetPieces();
        texts.push_back({buffer.size(), head.size() + tail.size(), codec.Index(keys[k])});
        buffer += head;
        buffer += tail;
      }
      const std::string_view all = buffer;
      std::sort(texts.begin(), texts.end(), [&](const Text& x, const Text& y) {
        const int c = all.substr(x.offset, x.length).compare(all.substr(y.offset, y.length));
        return c != 0 ? c < 0 : x.index < y.index;
      });
      for (size_t k = b; k < e; ++k) codec.SetIndex(keys[k], texts[k - b].index);
    }
    b = e;
  }
}

// Sorts (size, index) keys without touching a record, then orders each size run by Target,
// then moves each record once along the cycles of the permutation: no second catalogue.
template <class Codec>
void SortWith(Catalogue& list, const Codec& codec, std::vector<typename Codec::Key>& keys) {
  const size_t n = list.size();
  SortBySize(keys);

  // The runs are ordered on two threads, split at a run's end near the middle: the search's
  // other threads are idle while the catalogue is sorted. Records are only read meanwhile.
  constexpr size_t kTwoThreadsFrom = 4096;
  size_t half = n;
  if (n >= kTwoThreadsFrom) {
    half = n / 2;
    while (half < n && codec.Size(keys[half]) == codec.Size(keys[half - 1])) ++half;
  }
  if (half > 0 && half < n) {
    std::thread second([&] { SortRunsByTarget(list, codec, keys, half, n); });
    SortRunsByTarget(list, codec, keys, 0, half);
    second.join();
  } else {
    SortRunsByTarget(list, codec, keys, 0, n);
  }

  // codec.Index(keys[i]) is the old position of the record that belongs at i. Each record moves
  // once along the cycles of that permutation; each visited place is marked by setting its
  // index to itself (the keys serve as the permutation: no array of their size beside them).
  for (size_t start = 0; start < n; ++start) {
    if (codec.Index(keys[start]) == start) continue;
    FileRecord held = std::move(list[start]);
    size_t i = start;
    while (codec.Index(keys[i]) != start) {
      const size_t from = codec.Index(keys[i]);
      list[i] = std::move(list[from]);
      codec.SetIndex(keys[i], static_cast<uint32_t>(i));
      i = from;
    }
    list[i] = std::move(held);
    codec.SetIndex(keys[i], static_cast<uint32_t>(i));
  }
}

}  // namespace

void SortCatalogue(SearchResult& eng) {
  auto& list = eng.FileRecords;
  const size_t n = list.size();
  unsigned bits = 1;
  while (bits < 32 && (uint64_t{1} << bits) < n) ++bits;
  int64_t largest = -1;
  for (size_t i = 0; i < n; ++i) largest = std::max(largest, list[i].Size);
  if (static_cast<uint64_t>(largest) + 1 < (uint64_t{1} << (64 - bits))) {
    std::vector<uint64_t> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = (static_cast<uint64_t>(list[i].Size + 1) << bits) | i;
    SortWith(list, PackedCodec{bits}, keys);
  } else {
    std::vector<WideKey> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = WideKey{list[i].Size, static_cast<uint32_t>(i)};
    SortWith(list, WideCodec{}, keys);
  }
}

}  // namespace tspot::engine
