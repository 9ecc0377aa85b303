#pragma once
// Writes the groups of the console report to a stream, as text or as JSON.

#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/ConsoleOptions.h"
#include "engine/Engine.h"

namespace tspot::cli {

class ReportWriter {
 public:
  ReportWriter(std::FILE* out, OutputFormat format, bool summary)
      : out_(out), format_(format), summary_(summary) {}

  void Begin();
  // One group: its row caption, the recorded size of its files, and its catalogue entries in
  // the order the listing shows them.
  void Group(const engine::TEngine& eng, int caption, const std::vector<int>& entries);
  // The summary (text: one line, unless suppressed; JSON: always) and the closing brackets.
  void End(const engine::TEngine& eng);

  // The errno of the first write or flush that failed (a full disk, a closed pipe), else 0.
  // After a failure nothing more is written.
  int Error() const { return error_; }

 private:
  void Write(const std::string& s);

  std::FILE* out_;
  OutputFormat format_;
  bool summary_;
  int groups_ = 0;
  int error_ = 0;
};

// "plain", "shortcut", "symlink" or "hardlink".
const char* KindName(int kind);

}  // namespace tspot::cli
