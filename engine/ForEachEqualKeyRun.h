#pragma once
// The comparison's one way of splitting candidates by a key: sort by the key, then take each
// run of equal keys in turn.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace tspot::engine {

// Sorts `items` by key(item), stably (items of equal key keep their order), and calls
// fn(run) with each run of items of equal key, in ascending key order. The key type needs
// < and ==.
template <class T, class KeyOf, class Fn>
void ForEachEqualKeyRun(std::vector<T>& items, KeyOf keyOf, Fn fn) {
  std::stable_sort(items.begin(), items.end(),
                   [&](const T& a, const T& b) { return keyOf(a) < keyOf(b); });
  for (size_t b = 0; b < items.size();) {
    size_t e = b + 1;
    while (e < items.size() && keyOf(items[e]) == keyOf(items[b])) ++e;
    fn(std::span<const T>(items.data() + b, e - b));
    b = e;
  }
}

}  // namespace tspot::engine
