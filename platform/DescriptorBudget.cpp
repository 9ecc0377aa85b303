/*
 * Counts file slots behind one mutex: Acquire and TakeSpare subtract from free_, Release adds back
 * and wakes sleepers on released_. No file is opened here, so the count is right only while
 * callers give back exactly what they took. ProcessDescriptors sizes its pool once from the soft
 * limit, so raising the limit after that first call does not enlarge it.
 */
#include "platform/DescriptorBudget.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

namespace tspot::platform {

namespace {

constexpr uint64_t kUnlimited = uint64_t{1} << 20;

uint64_t SoftLimit() {
  rlimit rl{};
  if (::getrlimit(RLIMIT_NOFILE, &rl) != 0) return 1024;
  return rl.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(rl.rlim_cur);
}

}  // namespace

uint64_t RaiseOpenFileLimit() {
  rlimit rl{};
  if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != rl.rlim_max) {
    rl.rlim_cur = rl.rlim_max;
    (void)::setrlimit(RLIMIT_NOFILE, &rl);  // refused: the limit stays, the budget follows it
  }
  return SoftLimit();
}

DescriptorBudget::DescriptorBudget(size_t total)
    : total_(std::max<size_t>(total, 1)), free_(total_) {}

size_t DescriptorBudget::FromLimit() {
  const uint64_t limit = std::min(SoftLimit(), kUnlimited);
  const uint64_t reserve = std::max<uint64_t>(16, limit / 8);
  // A limit of 1024 gives a reserve of 128 and 896 slots; a limit of 20 gives a reserve of 16, is
  // not above 20, and yields 4.
  return static_cast<size_t>(limit > reserve + 4 ? limit - reserve : 4);
}

size_t DescriptorBudget::Acquire(size_t min, size_t max, const std::atomic<bool>* stop) {
  min = std::clamp<size_t>(min, 1, total_);
  max = std::max(max, min);
  std::unique_lock<std::mutex> lock(mutex_);
  while (free_ < min) {
    if (stop && stop->load(std::memory_order_relaxed)) return 0;
    // Stop is polled: whoever sets it does not know of this budget.
    released_.wait_for(lock, std::chrono::milliseconds(10));
  }
  const size_t n = std::min(free_, max);
  free_ -= n;
  return n;
}

size_t DescriptorBudget::TakeSpare(size_t max) {
  std::lock_guard<std::mutex> lock(mutex_);
  // 300 free and a `max` of 200 give 150.
  const size_t n = free_ >= kSpareAbove ? std::min(free_ / 2, max) : 0;
  free_ -= n;
  return n;
}

void DescriptorBudget::Release(size_t n) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    free_ = std::min(total_, free_ + n);
    ++releases_;
  }
  released_.notify_all();
}

void DescriptorBudget::WaitForRelease(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Releases are counted because free_ may look unchanged on waking: another thread can take the
  // returned slots first.
  const uint64_t seen = releases_;
  released_.wait_for(lock, timeout, [&] { return releases_ != seen; });
}

DescriptorBudget& ProcessDescriptors() {
  static DescriptorBudget budget(DescriptorBudget::FromLimit());
  return budget;
}

bool OutOfDescriptors(int err) {
  return err == EMFILE || err == ENFILE;
}

}  // namespace tspot::platform
