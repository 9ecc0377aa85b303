#pragma once
// The console's listing of what is missing from a reference folder:
// `tspot --list --missing-from REF ROOT...` prints every file under the ROOTs whose contents
// no file under REF holds, one path a line (or NUL-ended with -0, or JSON), then the summary.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/ConsoleOptions.h"
#include "engine/SearchResult.h"

namespace tspot::cli {

// The JSON listing's "format" and "version" (a saved result of groups is another format).
inline constexpr const char* kMissingFormat = "tspot missing list";
inline constexpr int kMissingVersion = 1;

// Writes the listing of a finished search with a reference folder to `out` (the text summary
// line to `summaryOut` when -0 keeps `out` for paths alone; none with `summary` false).
// `search` holds the roots and the reference folder as searched. Returns the errno of the
// first write that failed, else 0.
int WriteMissingList(std::FILE* out, std::FILE* summaryOut, const ConsoleOptions& opts,
                     const engine::SearchOptions& search, const engine::SearchResult& eng);

// Runs the search and prints its listing; returns the exit status: 0 done, 1 the listing
// could not be written, 3 done but some folder or file could not be read (each named on
// standard error: the listing may then name files that have a copy, or miss none it names).
int RunMissingReport(const ConsoleOptions& opts, const engine::SearchOptions& search);

}  // namespace tspot::cli
