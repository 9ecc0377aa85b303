/*
 * Turns byte counts into display text, rounding on decimal digits rather than in binary
 * arithmetic. Numbers pass through FormatOptionalDigits, which prints the value at length, carries
 * by hand, then drops needless zeros and inserts separators. Those come from a locale, and
 * UserSeparators keeps the environment's set.
 */
#include "engine/SizeFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace tspot::engine {

NumberSeparators SeparatorsOfLocale(const char* localeName) {
  NumberSeparators seps;
  locale_t loc =
      ::newlocale(LC_NUMERIC_MASK, localeName ? localeName : "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return seps;
  const char* thousands = ::nl_langinfo_l(THOUSEP, loc);
  const char* decimal = ::nl_langinfo_l(RADIXCHAR, loc);
  // The text is copied into seps because it may belong to loc, which is freed below; an empty
  // entry keeps the default.
  if (thousands && *thousands) seps.thousands = thousands;
  if (decimal && *decimal) seps.decimal = decimal;
  ::freelocale(loc);
  return seps;
}

const NumberSeparators& UserSeparators() {
  static const NumberSeparators seps = SeparatorsOfLocale("");
  return seps;
}

std::string FormatOptionalDigits(double value, int decimals, const NumberSeparators& seps) {
  if (!std::isfinite(value)) return {};
  const bool negative = value < 0;
  // Forty decimals of the exact binary value decide every rounding of the values this is
  // used for: a double that is not exactly a half differs from it far above the 40th digit.
  const double mag = std::fabs(value);
  // The first call only measures: a large double can print over 300 digits before the point, so no
  // fixed buffer is used.
  int len = std::snprintf(nullptr, 0, "%.40f", mag);
  if (len <= 0) return {};
  std::vector<char> buf(static_cast<size_t>(len) + 1);
  std::snprintf(buf.data(), buf.size(), "%.40f", mag);
  std::string text(buf.data(), static_cast<size_t>(len));
  const size_t point = text.find('.');
  std::string digits =
      text.substr(0, point) + text.substr(point + 1, static_cast<size_t>(decimals));
  const char next = text[point + 1 + static_cast<size_t>(decimals)];
  if (next >= '5') {  // the rest is at least half a unit of the last kept digit: away from zero
    size_t k = digits.size();
    // The carry runs left through the nines: 999.96 with one decimal gives 9999, then 0000, then
    // 10000 with a 1 put in front, so the text is 1,000 with a comma as separator.
    while (k > 0) {
      --k;
      if (digits[k] == '9') {
        digits[k] = '0';
      } else {
        ++digits[k];
        break;
      }
      if (k == 0) digits.insert(digits.begin(), '1');
    }
  }
  // Splitting from the end stays right when the carry has added a digit.
  std::string intPart = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
  std::string frac = digits.substr(digits.size() - static_cast<size_t>(decimals));
  size_t firstNonZero = intPart.find_first_not_of('0');
  intPart = firstNonZero == std::string::npos ? std::string() : intPart.substr(firstNonZero);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  // Returning before the sign is written keeps -0.3 with no decimals from becoming a lone minus.
  if (intPart.empty() && frac.empty()) return {};

  std::string out;
  if (negative) out += '-';
  for (size_t k = 0; k < intPart.size(); ++k) {
    if (k > 0 && (intPart.size() - k) % 3 == 0) out += seps.thousands;
    out += intPart[k];
  }
  if (!frac.empty()) {
    out += seps.decimal;
    out += frac;
  }
  return out;
}

std::string FormatCount(int64_t value, const NumberSeparators& seps) {
  return FormatOptionalDigits(static_cast<double>(value), 0, seps);
}

std::string FormatSizePair(int64_t first, int64_t second, const NumberSeparators& seps) {
  double x = static_cast<double>(first);
  double y = static_cast<double>(second);
  int decimals = 0;
  const char* unit = " bytes";
  constexpr double kStep = 1.0 / 1024.0;
  if (x > 1024) {
    unit = " KiB";
    decimals = 2;
    x *= kStep;
    y *= kStep;
    if (x > 1024) {
      unit = " MiB";
      x *= kStep;
      y *= kStep;
      if (x > 1024) {
        unit = " GiB";
        x *= kStep;
        y *= kStep;
      }
    }
  }
  // The total is added before rounding, so it can differ from the sum of the shown parts: 1029 and
  // 1029 give 1 + 1 = 2.01 KiB.
  return FormatOptionalDigits(x, decimals, seps) + " + " + FormatOptionalDigits(y, decimals, seps) +
         " = " + FormatOptionalDigits(x + y, decimals, seps) + unit;
}

}  // namespace tspot::engine
