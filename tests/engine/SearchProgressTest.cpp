// The phase texts that the window's status bar and the console's progress line share.
#include "engine/SearchProgress.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

using tspot::engine::ProgressText;
using tspot::engine::SearchProgress;
using Phase = SearchProgress::Phase;

TEST(SearchProgress, PhaseTexts) {
  ::setenv("LC_ALL", "C", 1);
  constexpr int64_t kGiB = int64_t{1} << 30;
  // In p the numbers are files, total bytes, bytes done, seconds elapsed and, where given, the
  // recent pace in bytes per second. With 1.2 of 3.4 GiB done in 10.9 s, the remaining 2.2 GiB
  // take about 20 s. For 600 GiB, 599 GiB left at 1 GiB per 10 s is 5,990 s, shown as 1 h 40 min;
  // a recent pace of 1 GiB/s gives 599 s, shown as 10 min. No time is given at zero bytes done, at
  // the full total or after just 0.2 s.
  struct Case {
    SearchProgress p;
    const char* text;
  } cases[] = {
      {{Phase::kIdle, 5, 0, 0, 3}, ""},
      {{Phase::kScanning, 0, 0, 0, 0}, "Scanning: 0 files"},
      {{Phase::kScanning, 120482, 0, 0, 0.5}, "Scanning: 120,482 files"},  // too early for a pace
      {{Phase::kScanning, 120482, 0, 0, 10}, "Scanning: 120,482 files, 12,048 files/s"},
      {{Phase::kSorting, 1, 0, 0, 0}, "Sorting 1 file..."},
      {{Phase::kComparing, 9, 34 * kGiB / 10, 0, 0}, "Comparing: 0 bytes of 3.4 GiB"},
      {{Phase::kComparing, 9, 34 * kGiB / 10, 12 * kGiB / 10, 0.2},
       "Comparing: 1.2 GiB of 3.4 GiB"},
      {{Phase::kComparing, 9, 34 * kGiB / 10, 12 * kGiB / 10, 10.9},
       "Comparing: 1.2 GiB of 3.4 GiB, about 20 s left"},
      {{Phase::kComparing, 9, 600 * kGiB, 1 * kGiB, 10},
       "Comparing: 1 GiB of 600 GiB, about 1 h 40 min left"},
      // The recent pace, when known, tells the time left.
      {{Phase::kComparing, 9, 600 * kGiB, 1 * kGiB, 10, double(kGiB)},
       "Comparing: 1 GiB of 600 GiB, about 10 min left"},
      {{Phase::kComparing, 9, 2 * kGiB, 2 * kGiB, 10}, "Comparing: 2 GiB of 2 GiB"},
      {{Phase::kComparing, 9, 1023, 512, 2}, "Comparing: 512 bytes of 1,023 bytes, about 2 s left"},
      {{Phase::kComparing, 9, (int64_t{1} << 20) - 1, 0, 2}, "Comparing: 0 bytes of 1 MiB"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressText(c.p), c.text);
}

}  // namespace
