#pragma once
// Reading back a result saved as the JSON report (ReportWriter): the window's "Open results..."
// and `tspot --open FILE`. No Qt.
//
// What a saved result holds is a claim, never a proof: the files may have changed, gone, or
// been replaced since. The result read here says so. Its groups are recorded (GroupOf,
// GroupEntries) but none of their files' classes (ClassOf is -2 for all): every listing reads
// and compares the files again, and every action checks each file against the identity, size
// and times saved with it (the changed ones are refused), as it does after a search.

#include <string>
#include <string_view>

#include "engine/SearchOptions.h"
#include "engine/SearchResult.h"

namespace tspot::cli {

struct OpenedReport {
  engine::SearchOptions options;  // of the search that made the result (its Keep included)
  engine::SearchResult result;
};

// Reads the text of a report. Returns an error text (empty on success) that names what is
// wrong: not JSON, not a report, a report of an older or newer format, a damaged field. Only a
// report of this program's format and version is read; nothing is guessed.
std::string ReadReport(std::string_view text, OpenedReport& out);

// Reads the report in the file `path` (at most 1 GiB); the error text names the file.
std::string ReadReportFile(const std::string& path, OpenedReport& out);

// Writes `eng`'s group rows `rows` (in that order) as the JSON report into the file `path`,
// replacing it whole or not at all. Each group is written as the search recorded it, without
// its files that are no longer as the search saw them (gone, replaced, or changed in size or
// times); a group left with fewer than two files is not written. Returns an error text, empty
// on success.
std::string SaveReportFile(const std::string& path, const engine::SearchResult& eng,
                           const engine::SearchOptions& opts, const std::vector<size_t>& rows);

}  // namespace tspot::cli
