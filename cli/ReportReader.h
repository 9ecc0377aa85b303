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
  // Read from the unversioned report of an earlier version, which holds no identity, times or
  // options: each file's identity and times are those it has when read (a file whose size is
  // not the group's is taken as changed), and the options are the defaults.
  bool earlier = false;
};

// Reads the text of a report. Returns an error text (empty on success) that names what is
// wrong: not JSON, not a report, a report of a newer format, a damaged field, or a report of
// an earlier version that lacks what a group needs. A report of this program's format and
// version is read, and so is the unversioned report of earlier versions where each of its
// files has a path, kind and target and each group a size (see OpenedReport::earlier); nothing
// is guessed. The result read is marked SearchResult::FromSavedResult.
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
