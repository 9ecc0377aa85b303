#pragma once
// Writes the groups of the console report to a stream, as text or as JSON.

#include <cstdint>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/ConsoleOptions.h"
#include "engine/SearchResult.h"

namespace tspot::cli {

// How the text report writes its paths.
enum class TextPaths {
  kLines,     // the bytes as they are, one path a line: a pipe or a file
  kTerminal,  // one path a line, control characters and stray bytes escaped (TerminalText)
  kNull,      // the bytes as they are, each path ended by NUL, each group by an empty path
};

class ReportWriter {
 public:
  // `summaryOut` takes the text summary line when it is not `out` (with kNull, nothing but
  // paths goes to `out`); null means `out`.
  ReportWriter(std::FILE* out, OutputFormat format, bool summary,
               TextPaths paths = TextPaths::kLines, std::FILE* summaryOut = nullptr)
      : out_(out),
        summaryOut_(summaryOut ? summaryOut : out),
        format_(format),
        paths_(paths),
        summary_(summary) {}

  // JSON: the format's name and version and the options of the search (ReportOptionsJson),
  // which let a reader (ReportReader.h) know what it opens.
  void Begin(const engine::SearchOptions& opts);
  // One group: its catalogue entries in the order the listing shows them. JSON numbers the
  // groups 1, 2, ... in the order they are written (an empty group is not written).
  void Group(const engine::SearchResult& eng, const std::vector<int>& entries);
  // The summary (text: the summary line and the reclaimable line, unless suppressed; JSON:
  // always) and the closing brackets.
  // JSON also lists the paths that could not be read.
  void End(const engine::SearchResult& eng);
  // The smallest "Compare first" range that cut a written group, or -1: all were compared in
  // full.
  int64_t PartialLimit() const { return partial_; }

  // The errno of the first write or flush that failed (a full disk, a closed pipe), else 0.
  // After a failure nothing more is written.
  int Error() const { return error_; }

 private:
  void Write(const std::string& s);

  std::FILE* out_;
  std::FILE* summaryOut_;
  OutputFormat format_;
  TextPaths paths_;
  bool summary_;
  int groups_ = 0;
  int64_t partial_ = -1;
  int error_ = 0;
};

// "plain", "shortcut", "symlink" or "hardlink".
const char* KindName(int kind);

// The JSON report's "format" and "version": a reader refuses any other. The version goes up
// whenever a field the reader needs changes its meaning.
inline constexpr const char* kReportFormat = "tspot report";
inline constexpr int kReportVersion = 1;

// The search's options as the report records them.
nlohmann::ordered_json ReportOptionsJson(const engine::SearchOptions& opts);
// One file of a group: its path, kind and target, and what the search saw of the file whose
// contents count for it (size, identity, modification and change times in ns), by which a
// reader proves later that the file is still the one the search compared.
nlohmann::ordered_json ReportFileJson(const engine::FileRecord& f);

}  // namespace tspot::cli
