#pragma once
// The pace of progress reports: at most one every ~20 ms. Once per file would cost more than
// the work itself, while 20 ms keeps the display and Cancel prompt.

#include <chrono>

namespace tspot::engine {

class ProgressPace {
 public:
  explicit ProgressPace(std::chrono::milliseconds interval = std::chrono::milliseconds(20))
      : interval_(interval), last_(std::chrono::steady_clock::now()) {}

  // True when the interval has passed since the last report; the caller reports, then Done().
  bool Due() const { return std::chrono::steady_clock::now() - last_ >= interval_; }
  void Done() { last_ = std::chrono::steady_clock::now(); }

 private:
  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace tspot::engine
