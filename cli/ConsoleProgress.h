#pragma once
// The console report's watch on a search: a progress line on standard error (only when it is
// a terminal, at most ten times a second), each group handed on as soon as it is found, and a
// stop when the report cannot be written.

#include <chrono>
#include <functional>
#include <string>

#include "engine/SearchObserver.h"

namespace tspot::cli {

class ConsoleProgress : public engine::SearchObserver {
 public:
  explicit ConsoleProgress(bool progress) : progress_(progress) {}
  ~ConsoleProgress() override;

  // Called with each group as soon as the search has settled it, on the searching thread; the
  // progress line is erased first. Returns false to stop the search (nobody would see more).
  std::function<bool(const engine::SearchResult& result, size_t group)> onGroup;

  void Progress(const engine::SearchProgress& progress) override;
  void Folder(const std::string& dir) override { folder_ = dir; }
  void GroupFound(const engine::SearchResult& result, size_t group) override;
  // Also on Ctrl+C or SIGTERM while an InterruptCatch is in place.
  bool CancelRequested() override;

  // Erases the progress line and draws no more.
  void EndProgress();

 private:
  void Draw();
  void Erase();

  bool progress_;
  bool stop_ = false;
  engine::SearchProgress lastProgress_;
  std::string folder_;  // the folder the walk merges now
  int groups_ = 0;      // found so far
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace tspot::cli
