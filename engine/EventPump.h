#pragma once
// Lets the host process pending events no more often than every ~20 ms: once per file would
// cost more than the work itself, while 20 ms keeps Cancel and the close query prompt.

#include <chrono>

#include "engine/SearchHost.h"

namespace tspot::engine {

class EventPump {
 public:
  explicit EventPump(SearchHost& host,
                     std::chrono::milliseconds interval = std::chrono::milliseconds(20))
      : host_(host), interval_(interval), last_(std::chrono::steady_clock::now()) {}

  // True when the interval has passed (the caller refreshes its progress, then calls Now()).
  bool Due() const { return std::chrono::steady_clock::now() - last_ >= interval_; }
  // Pumps unconditionally.
  void Now() { Now(std::chrono::steady_clock::now()); }

 private:
  void Now(std::chrono::steady_clock::time_point now) {
    host_.ProcessEvents();
    last_ = now;
  }
  SearchHost& host_;
  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace tspot::engine
