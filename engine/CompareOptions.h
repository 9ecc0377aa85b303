#pragma once
// The two options of the content comparison, as plain values.

#include <cstdint>
#include <string_view>

#include "engine/SearchOptions.h"

namespace tspot::engine {

struct CompareOptions {
  bool sameName = false;  // the file names (ignoring case) must match too
  int64_t limit = -1;     // compare at most this many bytes from the start; -1: all of them
};

// Bytes to compare for the text of "Compare first" (mebibytes): a whole positive decimal
// number v (leading blanks and a "+" allowed, at most 2^31 - 1) gives v * 1,048,576. Empty
// text, 0, a negative number or anything that is not a whole number gives -1: compare all.
// (Zero would otherwise call every pair of equal size equal without reading a byte.)
int64_t MbLimit(std::string_view mbText);

// "Same name" and "Compare first" of the search options.
CompareOptions ReadCompareOptions(const SearchOptions& opts);

// The byte range compared for entries of recorded size `size`: the size, cut to `limit` when
// one is set; -1 when the files are compared to their ends (size unknown and no limit).
inline int64_t ComparedRange(int64_t size, int64_t limit) {
  if (size < 0) return limit;
  return limit >= 0 && limit < size ? limit : size;
}

}  // namespace tspot::engine
