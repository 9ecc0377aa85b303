#pragma once
// How far a search has come, as the engine tells its observer about every 20 ms, and the
// one text that the window's status bar and the console's progress line both show for it.

#include <cstdint>
#include <string>

namespace tspot::engine {

struct SearchProgress {
  enum class Phase { kIdle, kScanning, kSorting, kComparing };
  Phase phase = Phase::kIdle;
  int64_t files = 0;       // entries catalogued so far (scanning, sorting)
  int64_t bytesTotal = 0;  // comparing: bytes of every run of equal size that needs a read
  int64_t bytesDone = 0;   // comparing: bytes of the runs already settled
  double seconds = 0;      // since the phase began
  // Comparing: the pace of the last few seconds in bytes per second, 0 while unknown. Runs
  // are met from the smallest files to the largest, so the pace grows as the comparison goes
  // on; the recent pace tells the time left better than the average since the start.
  double recentBytesPerSecond = 0;
  // Comparing: the catalogue index of the first entry of the run being compared, else -1.
  int64_t current = -1;

  // Files per second while scanning, 0 while too early to tell.
  double FilesPerSecond() const;
  // Seconds left while comparing, from the recent pace when known, else the average pace so
  // far; negative while too early to tell.
  double SecondsLeft() const;
};

// "Scanning: 120,482 files, 9,800 files/s", "Sorting 120,482 files...",
// "Comparing: 1.2 GiB of 3.4 GiB, about 20 s left"; empty when idle.
std::string ProgressText(const SearchProgress& progress);

// A byte count for people: "512 bytes", "1.2 KiB", "3.4 GiB" (powers of 1024, one decimal,
// the user's separators).
std::string ShortSize(int64_t bytes);

// A duration for people, rounded up: "20 s", "3 min", "1 h 5 min".
std::string ShortDuration(double seconds);

}  // namespace tspot::engine
