#pragma once
// Undoing the last run of the action journal: files moved to the trash come back from it; a
// file replaced by a hard link, symbolic link or shortcut comes back from the trash when its
// old self went there, else becomes again a separate file with the kept file's contents and
// its own owner, group, mode, times and extended attributes as the journal recorded them; a
// clone gets blocks of its own again, in place. Undo never overwrites: a name taken since is
// reported and left alone, as is anything the disk does not prove to be what the step made
// (UndoProof.h). A file deleted for good cannot come back; the plan says so before anything
// starts.
//
// Each step's outcome is journaled: "restored"; "failed" (it can be tried again: a name taken,
// a full volume); "gone" (left for good: the disk no longer holds what the step made); or
// "cannot" (it never could be undone). A later undo takes the same run again for its failed
// steps only; the run counts as undone once none is left to try.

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
    Replaced,      // replaced by a link; the file itself is in the trash and comes back
    Interrupted,   // begun, with no outcome in the journal: what the disk holds decides
    Moved,         // moved under another folder: it goes back to its name
    CopiedInto,    // copied into a reference folder: the copy goes while unchanged since
  };
  Kind kind;
  JournalLine record;
};

struct UndoPlan {
  std::string run;
  std::string action;  // the run's label
  std::string from;    // "window" or "console"
  int64_t time = 0;
  std::vector<UndoStep> steps;  // the run's steps not settled yet, last first
  int Count(UndoStep::Kind kind) const;
};

// The last run of the journal with a step left to undo; nullopt when there is none.
std::optional<UndoPlan> LastRun(const Journal::Contents& journal);

// Whether undoing the plan could change anything on disk: false when every step is one that
// cannot be taken back (deleted for good, lost in the trash, a copy that stays).
bool UndoChangesSomething(const UndoPlan& plan);

// "Batch: hard link all (console, 2026-12-15 16:50:05, 12 files)".
std::string RunTitle(const UndoPlan& plan);
// The question asked before an undo: what it will do, and what cannot come back.
std::string UndoQuestion(const UndoPlan& plan);

// What happened to one step.
struct UndoOutcome {
  std::string path;
  bool done = false;
  // Not done, and no later undo can do it: the disk no longer holds what the step made (or
  // the step could never be undone).
  bool forGood = false;
  std::string text;  // why it was left, or a note on what was done
};

struct UndoResult {
  int done = 0;
  int left = 0;              // not undone now, and left for a later undo (a name taken, ...)
  int gone = 0;              // left for good: the disk no longer holds what the step made
  int cannot = 0;            // cannot be undone at all (deleted for good, ...), as the plan told
  std::string journalError;  // the journal could not take a record: the undo stopped
};

// Undoes the plan's steps through `ops` and reports each through `report`. With `journal`,
// each step's outcome is recorded after it is done, and the run is recorded as undone at the
// end when no step was left to try again (a dry run passes no journal and a pretending table,
// and changes nothing; its checks and its report are those of the real undo).
UndoResult RunUndo(const UndoPlan& plan, Journal* journal, const Ops& ops,
                   const std::function<void(const UndoOutcome&)>& report);

}  // namespace tspot::actions
