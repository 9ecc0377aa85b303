#pragma once
// The console report of duplicate folders (`--folders`): the groups of equal folders, then the
// folders contained in others, then the summary line; as text (one group per block, each path
// ending in "/"), NUL-separated (the groups only) or JSON.

#include <cstdio>

#include "cli/ConsoleOptions.h"
#include "cli/ReportWriter.h"
#include "engine/FolderGroups.h"

namespace tspot::cli {

struct FolderReportOutput {
  std::FILE* out = stdout;
  OutputFormat format = OutputFormat::kText;
  TextPaths paths = TextPaths::kLines;
  bool summary = true;              // the text summary line (JSON always has its summary)
  std::FILE* summaryOut = nullptr;  // where the text summary goes; null: `out`
};

// Writes the report of `found` (from `eng`, searched with `opts`). Returns the errno of the
// first write that failed, else 0.
int WriteFolderReport(const FolderReportOutput& to, const engine::SearchOptions& opts,
                      const engine::SearchResult& eng, const engine::FolderGroups& found);

}  // namespace tspot::cli
