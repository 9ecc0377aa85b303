/*
 * Turns the search's text options into the plain values the comparison works with.
 */
#include "engine/CompareOptions.h"

#include <cstdint>

namespace tspot::engine {

int64_t MbLimit(std::string_view text) {
  size_t k = 0;
  while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  if (k == text.size()) return -1;
  int64_t v = 0;
  for (; k < text.size(); ++k) {
    char c = text[k];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
    // Checked after each digit, so v is below 2^31 before the next multiplication and cannot
    // overflow; "12" goes 1, 12 and returns 12,582,912.
    if (v > INT32_MAX) return -1;
  }
  if (negative || v == 0) return -1;
  return v * 1048576;
}

CompareOptions ReadCompareOptions(const SearchOptions& opts) {
  CompareOptions o;
  o.sameName = opts.SameName;
  o.limit = MbLimit(opts.CompareFirstMib);
  return o;
}

}  // namespace tspot::engine
