#pragma once
// A few threads that run tasks handed to them, in the order given. Each task learns the index
// of the thread that runs it, so it can use per-thread scratch space owned by the caller.
//
// The comparison's workers run on it; the walk's listing threads (FolderListers in
// engine/Scanner.cpp) do not, and should not: they take the newest folder first (the walk's
// depth-first order, so the merge finds its next folder listed already; in this pool's order
// the files listed ahead, which are bounded, would be folders the merge needs last), give a
// large folder's parts precedence over new folders while its lister helps with them, and
// claim a folder, queue its subfolders and mark it listed under the one lock that also guards
// the queue. Here each folder would cost a std::function made on the heap and a second lock,
// per folder of a walk of hundreds of thousands, on the path the walk waits on.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tspot::engine {

class WorkerPool {
 public:
  // `threads` of 0 means one per processor.
  explicit WorkerPool(unsigned threads = 0);
  // Drops the tasks not started yet and waits for the running ones.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned size() const { return static_cast<unsigned>(threads_.size()); }
  void Submit(std::function<void(unsigned worker)> task);

  // Processors to use: hardware_concurrency(), at least 1.
  static unsigned DefaultThreads();
  // Threads for work that mostly waits on the disk (listing folders, reading contents): at
  // least four, so that a cold cache has enough requests in flight for an SSD or a virtual
  // disk (measured: two readers take about 1.4x the time of four on a cold system folder).
  static unsigned IoThreads();

 private:
  void Loop(unsigned worker);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void(unsigned)>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tspot::engine
