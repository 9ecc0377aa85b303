#pragma once
// An action's rows of the host: their records, the selection, the kept file, a row's new
// file after a replacement, and what the list shows when the action ends.

#include <string>

#include "actions/ActionHost.h"
#include "engine/FileRecord.h"

namespace tspot::actions {

// A record's file as a step reports it to the journal.
StepFile FileOf(const engine::FileRecord& info);

// The record of a row.
engine::FileRecord& RowInfo(ActionHost& host, int row);
bool AllSelected(ActionHost& host);
// The kept file among the rows that are not selected, as the keep policy picks it
// (SearchResult::Keep: a true file under a keep folder first, then by its rule; by default the
// first true file in display order); -1 when there is none.
int FindKeptRow(ActionHost& host);
// Refuses a file under a keep folder: says so and returns true.
bool RefuseKeepFolder(ActionHost& host, const std::string& path);

// After a replacement: the row's record takes its new kind, path and target, and the identity,
// size and time of the file it now stands for; the row shows the new caption and image.
void UpdateEntry(ActionHost& host, int row, int kind, const std::string& newPath,
                 const std::string& target, const engine::FileRecord& standsFor);

// The end of every action: the next group when "Auto advance" is checked, otherwise the
// current group shown again.
void Epilogue(ActionHost& host);

}  // namespace tspot::actions
