#pragma once
// Undoing the last run of the action journal: files moved to the trash come back from it;
// files replaced by a hard link, symbolic link, shortcut or clone become again separate files
// with the kept file's contents. Undo never overwrites: a name taken since is reported and
// left alone, as is a link that is no longer the one the run made. A file deleted for good
// cannot come back; the plan says so before anything starts.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "actions/Journal.h"
#include "actions/Ops.h"

namespace tspot::actions {

struct UndoStep {
  enum Kind {
    FromTrash,     // back from the trash entry the journal names
    Separate,      // a copy of the kept file in place of the link (or clone) the run made
    Lost,          // deleted for good
    TrashUnknown,  // moved to the trash, but its entry there could not be found
    Kept,          // a link replaced by a copy: the copy holds the same contents and stays
  };
  Kind kind;
  JournalLine record;
};

struct UndoPlan {
  std::string run;
  std::string action;  // the run's label
  std::string from;    // "window" or "console"
  int64_t time = 0;
  std::vector<UndoStep> steps;  // the run's steps, last first
  int Count(UndoStep::Kind kind) const;
};

// The last run of the journal that was not undone yet; nullopt when there is none.
std::optional<UndoPlan> LastRun(const Journal::Contents& journal);

// "Batch: hard link all (console, 2026-12-15 16:50:05, 12 files)".
std::string RunTitle(const UndoPlan& plan);
// The question asked before an undo: what it will do, and what cannot come back.
std::string UndoQuestion(const UndoPlan& plan);

// What happened to one step.
struct UndoOutcome {
  std::string path;
  bool done = false;
  std::string text;  // why it was left, or a note on what was done
};

struct UndoResult {
  int done = 0;
  int left = 0;              // could have been undone, but was left alone (a name taken, ...)
  int cannot = 0;            // cannot be undone at all (deleted for good, ...), as the plan told
  std::string journalError;  // the journal could not take a record: the undo stopped
};

// Undoes the plan's steps through `ops` and reports each through `report`. With `journal`,
// each step's outcome is recorded after it is done and the run is recorded as undone at the
// end (a dry run passes no journal and a pretending table, and changes nothing).
UndoResult RunUndo(const UndoPlan& plan, Journal* journal, const Ops& ops,
                   const std::function<void(const UndoOutcome&)>& report);

}  // namespace tspot::actions
