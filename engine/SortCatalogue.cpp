// The catalogue's order for grouping: by size, then by Target's bytes, ties in scan order.

#include <algorithm>
#include <array>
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

// Orders keys by size, keeping the order of equal sizes (the keys come in index order): a
// least-significant-digit radix sort on the size's bytes, as unsigned after flipping the sign
// bit, skipping every byte all sizes share. A few passes over the keys instead of a
// comparison sort's dozen.
void SortBySize(std::vector<Key>& keys) {
  const size_t n = keys.size();
  auto digit = [](const Key& k, unsigned pass) {
    return static_cast<unsigned>(
        ((static_cast<uint64_t>(k.size) ^ (uint64_t{1} << 63)) >> (8 * pass)) & 0xff);
  };
  std::array<std::array<size_t, 256>, 8> counts{};
  for (const Key& k : keys)
    for (unsigned pass = 0; pass < 8; ++pass) ++counts[pass][digit(k, pass)];
  std::vector<Key> other(n);
  for (unsigned pass = 0; pass < 8; ++pass) {
    std::array<size_t, 256>& c = counts[pass];
    if (std::any_of(c.begin(), c.end(), [&](size_t v) { return v == n; })) continue;
    size_t at = 0;
    for (size_t& v : c) at += std::exchange(v, at);
    for (const Key& k : keys) other[c[digit(k, pass)]++] = k;
    keys.swap(other);
  }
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

  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = keys[i].index;
  keys = {};
  // order[i] is the old position of the record that belongs at i. Each visited place is
  // marked by setting order[i] = i.
  for (size_t start = 0; start < n; ++start) {
    if (order[start] == start) continue;
    FileRecord held = std::move(list[start]);
    size_t i = start;
    while (order[i] != start) {
      size_t from = order[i];
      list[i] = std::move(list[from]);
      order[i] = static_cast<uint32_t>(i);
      i = from;
    }
    list[i] = std::move(held);
    order[i] = static_cast<uint32_t>(i);
  }
}

}  // namespace tspot::engine
