#pragma once
// Silences one false warning of GCC 12, around the statements that draw it and nowhere else.
//
// With optimisation on (-O2, -O3) GCC 12 warns -Wrestrict that std::string's _M_replace may
// copy "9223372036854775810 or more bytes" between overlapping ranges, when a string is
// assigned a short literal (s = "."), or a literal is put in front of a string ("." + s,
// "\n" + s + ...). The copy it points at never runs that way: the source is a literal or
// another string object, never the destination's own buffer, and no object can be larger than
// PTRDIFF_MAX (2^63 - 1) bytes, so the path the warning describes is one the optimiser failed
// to prove dead (GCC bugs 105329 and 105651). The warning is issued inside libstdc++, but GCC
// checks the pragmas at the place the code was inlined to, so the pair below works around the
// caller's lines. It is limited to GCC 12, where it was seen; Clang has no -Wrestrict and would
// warn of an unknown option.

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#define TSPOT_GCC12_STRING_WARNING_OFF \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define TSPOT_GCC12_STRING_WARNING_ON _Pragma("GCC diagnostic pop")
#else
#define TSPOT_GCC12_STRING_WARNING_OFF
#define TSPOT_GCC12_STRING_WARNING_ON
#endif
