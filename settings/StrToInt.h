#pragma once
// Strict conversion of a stored setting to an int.

#include <optional>
#include <string_view>

namespace tspot::settings {

// Leading spaces, an optional "+" or "-", then either decimal digits or hexadecimal digits
// after "$", "x", "X", "0x" or "0X". Nothing may follow the digits, and the signed value must
// fit a 32-bit int (so "-$80000000" converts, "$80000000" does not). nullopt otherwise.
std::optional<int> StrToInt(std::string_view text);

}  // namespace tspot::settings
