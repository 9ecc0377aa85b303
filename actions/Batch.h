#pragma once
// One file operation applied to every group of the group list: all files but the kept one of
// each group are deleted or replaced by links or shortcuts, or every link is replaced by a
// copy.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "actions/ActionHost.h"
#include "actions/Journal.h"
#include "actions/Ops.h"

namespace tspot::actions {

enum class BatchMode : int {
  None = 0,
  Delete = 1,    // "Delete all"
  Shortcut = 2,  // "Shortcut all"
  SymLink = 3,   // "Symbolic link all"
  HardLink = 4,  // "Hard link all"
  Copy = 5,      // "Copy all"
  Clone = 6,     // share the data of every file but the kept one with it
};

// "Ready to " + the mode's phrase + " all equal files except the first one?" (modes 1 to 4)
// or " all shortcuts and links?" (mode 5). When the groups were compared over their first
// `partialLimit` bytes only (>= 0), or some were matched by cached digests (`byDigest`), modes
// 1 to 4 say so and that each file is compared in full before it is changed; so they do for
// groups read from a saved result (`saved`), which come first.
std::string BatchQuestion(BatchMode mode, int64_t partialLimit = -1, bool byDigest = false,
                          bool saved = false);

// The batch's name in the journal: "hard link all", ...
const char* BatchLabel(BatchMode mode);

// Asks the batch question (caption "Warning in Twinspot", Yes/No); true on Yes.
bool ConfirmBatch(ActionHost& host, BatchMode mode);

// Asks the batch question and, on Yes, runs the batch.
void RunBatchAction(ActionHost& host, BatchMode mode);

struct BatchResult {
  int groups = 0;        // groups shown and handed to the operation
  bool stopped = false;  // an operation failed or refused, or Cancel was given
  // Groups not acted on because their files changed since the search (each named in a box).
  int leftAlone = 0;
};

// The batch without its question, for the window after the answer and for the console: shows
// each group in turn (while StopRequested is clear) and applies the operation with DoMode. With
// `dryRun` nothing on disk changes: the operations meet the disk as it is and report, through
// the host's ItemDone, what they would do.
BatchResult RunBatch(ActionHost& host, BatchMode mode, bool dryRun = false);

// The same batch taken one group at a time, so that a window can run each step from its event
// loop (it repaints and takes a click on Cancel between groups) instead of pumping events from
// inside the batch. The constructor starts the batch (journal run, controls switched, group
// selection cleared); Step lists and acts on the next group row; Finish (or the destructor)
// ends it. The host and its journal must outlive the object.
class BatchRun {
 public:
  BatchRun(ActionHost& host, BatchMode mode, bool dryRun = false);
  ~BatchRun();
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  // Handles the next group row; false, having done nothing, once every row was handled or a
  // stop was asked for (StopRequested).
  bool Step();
  // Ends the batch (once): clears StopRequested, switches the controls back, closes the
  // journal run. Returns what was done.
  BatchResult Finish();

 private:
  ActionHost& host_;
  BatchMode mode_;
  std::optional<ScopedOps> pretend_;
  std::optional<JournalRun> run_;
  std::unordered_set<int> handled_;  // catalogue entries of the groups acted on so far
  int next_ = 0;
  BatchResult result_;
  bool finished_ = false;
};

// Selects the files of the group on display for `mode` (every file but the kept one, or every
// file for copies) and runs the mode's single-group action. Returns false, having done
// nothing, for a group without a real file in modes 1 to 4.
bool DoMode(ActionHost& host, BatchMode mode);

}  // namespace tspot::actions
