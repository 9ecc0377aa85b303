#pragma once
// The observer's "stop" as one flag that worker threads can poll: the thread that runs the
// search asks the observer (Poll) and raises the flag; workers only read it.

#include <atomic>

#include "engine/SearchObserver.h"

namespace tspot::engine {

class CancelFlag {
 public:
  explicit CancelFlag(SearchObserver& observer) : observer_(observer) {}

  // On the searching thread: asks the observer unless the flag is up already.
  bool Poll() {
    if (!flag_.load(std::memory_order_relaxed) && observer_.CancelRequested()) flag_ = true;
    return flag_.load(std::memory_order_relaxed);
  }
  // The flag as it stands, without asking (any thread).
  bool Raised() const { return flag_.load(std::memory_order_relaxed); }
  const std::atomic<bool>& Flag() const { return flag_; }

 private:
  SearchObserver& observer_;
  std::atomic<bool> flag_{false};
};

}  // namespace tspot::engine
