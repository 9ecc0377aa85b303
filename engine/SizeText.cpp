#include "engine/SizeText.h"

#include <cmath>
#include <limits>

namespace tspot::engine {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::optional<int64_t> ParseSizeText(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  size_t i = 0;
  // The whole part, digit by digit: more than 19 digits overflow whatever follows.
  uint64_t whole = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    if (whole > (std::numeric_limits<uint64_t>::max() - 9) / 10) return std::nullopt;
    whole = whole * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  // A fraction, kept as digits over a power of ten (at most 9 of them count).
  uint64_t fraction = 0, scale = 1;
  size_t fractionDigits = 0;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++fractionDigits) {
      if (scale < 1000000000) {
        fraction = fraction * 10 + static_cast<uint64_t>(text[i] - '0');
        scale *= 10;
      }
    }
    if (fractionDigits == 0) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  while (i < text.size() && IsBlank(text[i])) ++i;
  int shift = 0;
  if (i < text.size()) {
    switch (text[i]) {
      case 'k':
      case 'K':
        shift = 10;
        break;
      case 'm':
      case 'M':
        shift = 20;
        break;
      case 'g':
      case 'G':
        shift = 30;
        break;
      case 't':
      case 'T':
        shift = 40;
        break;
      default:
        break;
    }
    if (shift != 0) ++i;
  }
  std::string_view rest = text.substr(i);
  const bool unitOk =
      rest.empty() || rest == "B" || rest == "b" || (shift != 0 && (rest == "iB" || rest == "ib"));
  if (!unitOk) return std::nullopt;
  // A fraction of a byte means nothing.
  if (shift == 0 && fraction != 0) return std::nullopt;
  constexpr uint64_t kMost = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (shift > 0 && whole > (kMost >> shift)) return std::nullopt;
  // The fraction's bytes are fewer than one unit (at most 2^40), exact in a long double.
  const auto part = static_cast<uint64_t>(
      std::floor(static_cast<long double>(fraction) *
                 static_cast<long double>(uint64_t{1} << shift) / static_cast<long double>(scale)));
  if (whole << shift > kMost - part) return std::nullopt;
  const uint64_t bytes = (whole << shift) + part;
  if (bytes > kMost) return std::nullopt;
  return static_cast<int64_t>(bytes);
}

}  // namespace tspot::engine
