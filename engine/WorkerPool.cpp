/*
 * Workers sleep on one condition variable until a task is queued or the pool stops; one mutex
 * guards both the queue and the stop flag.
 */
#include "engine/WorkerPool.h"

#include <algorithm>

namespace tspot::engine {

unsigned WorkerPool::DefaultThreads() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

unsigned WorkerPool::IoThreads() {
  return std::max(4u, DefaultThreads());
}

WorkerPool::WorkerPool(unsigned threads) {
  if (threads == 0) threads = DefaultThreads();
  threads_.reserve(threads);
  for (unsigned k = 0; k < threads; ++k) threads_.emplace_back([this, k] { Loop(k); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    tasks_.clear();
  }
  // Every waiting worker has to wake and see the flag, or join would wait for ever.
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::Submit(std::function<void(unsigned)> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::Loop(unsigned worker) {
  for (;;) {
    std::function<void(unsigned)> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // The lock is released by now, so other workers can take tasks meanwhile and a task may itself
    // call Submit.
    task(worker);
  }
}

}  // namespace tspot::engine
