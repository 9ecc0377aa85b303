/*
 * Checks how sizes and counts are turned into text, with the separators passed in as a
 * NumberSeparators value so that the expected texts can fix them. The last case covers how such
 * separators are obtained from a locale name.
 */
#include "engine/SizeFormat.h"

#include <gtest/gtest.h>

namespace {

using namespace tspot::engine;

const NumberSeparators kC{",", "."};

TEST(SizeFormat, FormatSizePairTable) {
  struct Case {
    int64_t first, second;
    const char* text;
  };
  // All three numbers share one unit, and in every row the first size fits as its chooser: 1024
  // stays in bytes, 1152 goes to KiB, 1048576 is still 1,024 KiB. A part that rounds to zero
  // leaves no digits, as 100 bytes do in GiB.
  const Case cases[] = {
      {12, 19, "12 + 19 = 31 bytes"},
      {1000, 3000, "1,000 + 3,000 = 4,000 bytes"},
      {1024, 2048, "1,024 + 2,048 = 3,072 bytes"},
      {1536, 3072, "1.5 + 3 = 4.5 KiB"},
      {1152, 1152, "1.13 + 1.13 = 2.25 KiB"},
      {2048, 100, "2 + .1 = 2.1 KiB"},
      {1048576, 1048576, "1,024 + 1,024 = 2,048 KiB"},
      {5000000, 10000000, "4.77 + 9.54 = 14.31 MiB"},
      {3000000000, 6000000000, "2.79 + 5.59 = 8.38 GiB"},
      {2147483648, 100, "2 +  = 2 GiB"},
      {0, 0, " +  =  bytes"},
      {100, 100, "100 + 100 = 200 bytes"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSizePair(c.first, c.second, kC), c.text) << c.first;
}

TEST(SizeFormat, FormatCountAndDigits) {
  EXPECT_EQ(FormatCount(1234567, kC), "1,234,567");
  EXPECT_EQ(FormatCount(0, kC), "");
  EXPECT_EQ(FormatCount(-1, kC), "-1");
  EXPECT_EQ(FormatCount(-1234, kC), "-1,234");
  EXPECT_EQ(FormatOptionalDigits(0.5, 2, kC), ".5");
  EXPECT_EQ(FormatOptionalDigits(0.5, 0, kC), "1");  // halves away from zero
  EXPECT_EQ(FormatOptionalDigits(-0.5, 0, kC), "-1");
  EXPECT_EQ(FormatOptionalDigits(0.004, 2, kC), "");
  // Rounds as the decimal text reads, though the stored double lies just under the half.
  EXPECT_EQ(FormatOptionalDigits(999.995, 2, kC), "1,000");  // 999.99499... in binary
  EXPECT_EQ(FormatOptionalDigits(999.9951, 2, kC), "1,000");
  EXPECT_EQ(FormatCount(1234567, NumberSeparators{".", ","}), "1.234.567");
  EXPECT_EQ(FormatSizePair(1536, 3072, NumberSeparators{".", ","}), "1,5 + 3 = 4,5 KiB");
}

TEST(SizeFormat, SeparatorsOfTheCLocale) {
  NumberSeparators c = SeparatorsOfLocale("C");
  EXPECT_EQ(c.thousands, ",");
  EXPECT_EQ(c.decimal, ".");
  // An unknown locale falls back to the comma instead of failing.
  NumberSeparators missing = SeparatorsOfLocale("xx_NOWHERE.UTF-8");
  EXPECT_EQ(missing.thousands, ",");
}

}  // namespace
