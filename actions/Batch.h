#pragma once
// One file operation applied to every group of the group list: all files but the kept one of
// each group are deleted or replaced by links or shortcuts, or every link is replaced by a
// copy.

#include <cstdint>
#include <string>

#include "actions/ActionHost.h"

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
// 1 to 4 say so and that each file is compared in full before it is changed.
std::string BatchQuestion(BatchMode mode, int64_t partialLimit = -1, bool byDigest = false);

// The batch's name in the journal: "hard link all", ...
const char* BatchLabel(BatchMode mode);

// Asks the batch question (caption "Warning in Twinspot", Yes/No) and, on Yes, runs the batch.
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

// Selects the files of the group on display for `mode` (every file but the kept one, or every
// file for copies) and runs the mode's single-group action. Returns false, having done
// nothing, for a group without a real file in modes 1 to 4.
bool DoMode(ActionHost& host, BatchMode mode);

}  // namespace tspot::actions
