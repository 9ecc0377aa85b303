#pragma once
// The open files this process may spend on its own bulk work (the comparison's files, the
// walk's folders) out of the kernel's limit on open files (RLIMIT_NOFILE), shared by threads.
// A thread takes slots before it opens files and gives them back when it has closed them, so
// that all of them together stay within the limit. Depends on the standard library only, so
// that kinview can compile it on its own.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace tspot::platform {

// Raises the soft limit on open files to the hard limit (the usual practice of programs that
// hold many files open). Returns the soft limit in force afterwards; an unlimited one reads as
// UINT64_MAX. A failure to raise leaves the limit as it was.
uint64_t RaiseOpenFileLimit();

class DescriptorBudget {
 public:
  explicit DescriptorBudget(size_t total);
  DescriptorBudget(const DescriptorBudget&) = delete;
  DescriptorBudget& operator=(const DescriptorBudget&) = delete;

  // The slots for the current soft limit: the limit less a reserve for everything else the
  // process opens (standard streams, the window and its libraries, the settings file), that
  // is an eighth of the limit and at least 16; never below 4. An unlimited soft limit counts
  // as 1 << 20.
  static size_t FromLimit();

  size_t total() const { return total_; }

  // Takes as many free slots as there are, at most `max`, waiting until at least `min` are
  // free (`min` is cut to the total, so that a small budget still serves one thread at a
  // time). Returns the count taken, or 0 when `stop` was set while waiting. A thread must not
  // wait here while it holds slots: release first, so that two threads never wait on each
  // other.
  size_t Acquire(size_t min, size_t max, const std::atomic<bool>* stop = nullptr);
  void Release(size_t n);
  // Takes, without waiting, at most `max` slots and at most half of those free now (so that
  // threads already at work keep room), and none while fewer than kSpareAbove are free (a low
  // limit is left whole to the work that needs it): possibly none. For descriptors held to save
  // work, not needed for it.
  size_t TakeSpare(size_t max);
  static constexpr size_t kSpareAbove = 256;

  // Sleeps until some thread releases slots or `timeout` passes: for a thread that met
  // EMFILE or ENFILE although it held slots (descriptors spent outside the budget), before it
  // tries again.
  void WaitForRelease(std::chrono::milliseconds timeout);

 private:
  const size_t total_;
  std::mutex mutex_;
  std::condition_variable released_;
  size_t free_;
  uint64_t releases_ = 0;
};

// The budget of this process, derived from the soft limit at its first use. Programs call
// RaiseOpenFileLimit() at start, before anything uses it.
DescriptorBudget& ProcessDescriptors();

// Slots taken from a budget, given back when the lease goes.
class DescriptorLease {
 public:
  DescriptorLease() = default;
  DescriptorLease(DescriptorBudget& budget, size_t min, size_t max,
                  const std::atomic<bool>* stop = nullptr)
      : budget_(&budget), count_(budget.Acquire(min, max, stop)) {}
  ~DescriptorLease() { reset(); }
  DescriptorLease(DescriptorLease&& o) noexcept : budget_(o.budget_), count_(o.count_) {
    o.count_ = 0;
  }
  DescriptorLease& operator=(DescriptorLease&& o) noexcept {
    if (this != &o) {
      reset();
      budget_ = o.budget_;
      count_ = o.count_;
      o.count_ = 0;
    }
    return *this;
  }
  DescriptorLease(const DescriptorLease&) = delete;
  DescriptorLease& operator=(const DescriptorLease&) = delete;

  size_t count() const { return count_; }
  void reset() {
    if (budget_ && count_) budget_->Release(count_);
    count_ = 0;
  }

 private:
  DescriptorBudget* budget_ = nullptr;
  size_t count_ = 0;
};

// True for the errors that mean "no descriptor free now" (EMFILE, ENFILE): a reason to wait
// and try again, never a property of the file.
bool OutOfDescriptors(int err);

}  // namespace tspot::platform
