#include "cli/InterruptCatch.h"

#include <atomic>
#include <csignal>

namespace tspot::cli {

namespace {

// Written by the handler, read by the searching thread: a lock-free atomic is safe in both.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction previousInt, previousTerm;

void OnSignal(int signal) {
  caught.store(signal, std::memory_order_relaxed);
}

}  // namespace

InterruptCatch::InterruptCatch() {
  caught.store(0, std::memory_order_relaxed);
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART | SA_RESETHAND;
  ::sigaction(SIGINT, &sa, &previousInt);
  ::sigaction(SIGTERM, &sa, &previousTerm);
}

InterruptCatch::~InterruptCatch() {
  ::sigaction(SIGINT, &previousInt, nullptr);
  ::sigaction(SIGTERM, &previousTerm, nullptr);
}

int InterruptCatch::Caught() {
  return caught.load(std::memory_order_relaxed);
}

}  // namespace tspot::cli
