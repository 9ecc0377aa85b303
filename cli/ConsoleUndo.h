#pragma once
// The journal on the console: `tspot --undo [--dry-run] [--yes]` undoes the last batch or
// action, `tspot --journal [--format json]` prints every run.

#include <cstdio>

#include "cli/ConsoleBatch.h"

namespace tspot::cli {

// Undoes the journal's last run that was not undone yet. The question (what will be undone,
// what cannot come back) is asked on the terminal unless `yes`; a dry run asks nothing and
// changes nothing. Each file is printed on io.out as it is put back or left. Returns 0 when
// every file that could come back did (or nothing was left to undo), 1 when some were left,
// the question was declined or the journal failed, 2 when there is no terminal to ask on.
int RunConsoleUndo(bool dryRun, bool yes, const BatchStreams& io);

// Prints the journal: runs in order with their steps and what undo did (text), or the records
// as a JSON array. Damaged lines are named on `err`. Returns 0, or 1 when it cannot be read.
int PrintJournal(bool json, std::FILE* out, std::FILE* err);

}  // namespace tspot::cli
