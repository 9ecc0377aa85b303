#pragma once
// The engine's host for the console report: the in-memory host, plus a progress line on
// standard error (only when it is a terminal, at most ten times a second), and the listing of
// each group as soon as the group finder reports it.

#include <chrono>
#include <functional>
#include <string>

#include "engine/BasicHost.h"

namespace tspot::cli {

class ConsoleHost : public engine::BasicHost {
 public:
  ConsoleHost(engine::TEngine& eng, bool progress);
  ~ConsoleHost() override;

  // Called with each group row after its listing (the equal-files rows hold its files). Rows
  // are listed in order, while the search runs (whenever it lets events through, as a
  // selection in the window would be served) and by ListPending() after it.
  std::function<void(int row)> onListed;

  void ProcessEvents() override;
  void SetProgress(const engine::SearchProgress& progress) override { lastProgress_ = progress; }
  void ClearGroups() override;
  // Lists every row not listed yet.
  void ListPending();
  // Erases the progress line and draws no more.
  void EndProgress();

 private:
  void Draw();
  void Erase();

  bool progress_;
  engine::SearchProgress lastProgress_;
  bool drawn_ = false;
  bool listing_ = false;
  int listed_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace tspot::cli
