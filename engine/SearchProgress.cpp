#include "engine/SearchProgress.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/SizeFormat.h"

namespace tspot::engine {

namespace {

// The pace is not told before this many seconds: the first moments of a phase (cold caches,
// workers starting) say little about the rest.
constexpr double kSettle = 1.0;

// `value` with one decimal at most, and "0" for zero (FormatOptionalDigits gives empty text).
std::string OneDecimal(double value) {
  const std::string text = FormatOptionalDigits(value, 1, UserSeparators());
  return text.empty() ? std::string("0") : text;
}

std::string Count(int64_t value) {
  const std::string text = FormatCount(value);
  return text.empty() ? std::string("0") : text;
}

}  // namespace

double SearchProgress::FilesPerSecond() const {
  if (seconds < kSettle || files <= 0) return 0;
  return static_cast<double>(files) / seconds;
}

double SearchProgress::SecondsLeft() const {
  if (seconds < kSettle || bytesDone <= 0 || bytesTotal <= bytesDone) return -1;
  const double rate =
      recentBytesPerSecond > 0 ? recentBytesPerSecond : static_cast<double>(bytesDone) / seconds;
  return static_cast<double>(bytesTotal - bytesDone) / rate;
}

std::string ShortSize(int64_t bytes) {
  if (bytes < 1024) return Count(bytes < 0 ? 0 : bytes) + " bytes";
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = static_cast<double>(bytes) / 1024.0;
  size_t unit = 0;
  // 1023.96 KiB would round to "1,024 KiB": the next unit reads better from there on.
  while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  return OneDecimal(value) + " " + kUnits[unit];
}

std::string ShortDuration(double seconds) {
  const int64_t s = static_cast<int64_t>(std::ceil(std::max(seconds, 0.0)));
  if (s < 60) return std::to_string(s < 1 ? 1 : s) + " s";
  const int64_t minutes = (s + 59) / 60;
  if (minutes < 60) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

std::string ProgressText(const SearchProgress& p) {
  switch (p.phase) {
    case SearchProgress::Phase::kScanning: {
      std::string text = "Scanning: " + Count(p.files) + (p.files == 1 ? " file" : " files");
      if (const double rate = p.FilesPerSecond(); rate > 0)
        text += ", " + Count(static_cast<int64_t>(std::llround(rate))) + " files/s";
      return text;
    }
    case SearchProgress::Phase::kSorting:
      return "Sorting " + Count(p.files) + (p.files == 1 ? " file..." : " files...");
    case SearchProgress::Phase::kComparing: {
      std::string text = "Comparing: " + ShortSize(p.bytesDone) + " of " + ShortSize(p.bytesTotal);
      if (const double left = p.SecondsLeft(); left >= 0)
        text += ", about " + ShortDuration(left) + " left";
      return text;
    }
    case SearchProgress::Phase::kIdle:
      break;
  }
  return {};
}

}  // namespace tspot::engine
