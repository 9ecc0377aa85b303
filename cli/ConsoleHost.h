#pragma once
// The engine's host for the console report: the in-memory host, plus a progress line on
// standard error (only when it is a terminal, at most ten times a second).

#include <chrono>
#include <string>

#include "engine/BasicHost.h"

namespace tspot::cli {

class ConsoleHost : public engine::BasicHost {
 public:
  ConsoleHost(engine::TEngine& eng, bool progress);
  ~ConsoleHost() override;

  void ProcessEvents() override;
  // Erases the progress line and draws no more (before the report is printed).
  void EndProgress();

 private:
  void Draw();

  bool progress_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace tspot::cli
