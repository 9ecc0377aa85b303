#pragma once
// Byte counts as display text: one count with thousands separators, and the space taken by
// groups of equal files as "first + further = total unit".

#include <cstdint>
#include <string>

namespace tspot::engine {

// The separators numbers are written with.
struct NumberSeparators {
  std::string thousands = ",";
  std::string decimal = ".";
};

// The separators of the locale `localeName` ("" = the environment's LC_ALL / LC_NUMERIC /
// LANG). A locale that has none (C, POSIX) or cannot be loaded gives "," and ".".
NumberSeparators SeparatorsOfLocale(const char* localeName);
// The user's separators, looked up once per process.
const NumberSeparators& UserSeparators();

// Formats `value` with optional digits only (no 0 placeholder): the integer part with a
// thousands separator every three digits and at most `decimals` decimals, trailing zero
// decimals dropped (and the decimal separator with them). Rounds to the nearest value with
// `decimals` decimals, halves away from zero. A value that rounds to 0 gives empty text; .5 has
// no leading zero; negative values get a leading "-".
std::string FormatOptionalDigits(double value, int decimals, const NumberSeparators& seps);

// One byte count with thousands separators ("#,"): 1234567 -> "1,234,567", 0 -> "".
std::string FormatCount(int64_t value, const NumberSeparators& seps = UserSeparators());

// "first + second = total unit": the unit (bytes, KiB, MiB, GiB: binary, as every size the
// program shows) is chosen from `first` alone, strictly above 1024 of the smaller unit; KiB
// and larger keep two decimals. The total is the sum of the scaled values, formatted on its own.
std::string FormatSizePair(int64_t first, int64_t second,
                           const NumberSeparators& seps = UserSeparators());

}  // namespace tspot::engine
