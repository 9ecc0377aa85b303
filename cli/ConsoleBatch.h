#pragma once
// The batch of the console report: after the groups are printed, one file operation applied
// to every group (`--batch delete|hardlink|symlink|shortcut|copy`), with the window's question
// asked on the terminal, its messages printed, and a dry run that changes nothing.

#include <cstdio>
#include <optional>
#include <string>

#include "actions/Batch.h"
#include "actions/Ops.h"
#include "actions/ResultLists.h"
#include "engine/SearchResult.h"

namespace tspot::cli {

struct BatchRequest {
  actions::BatchMode mode = actions::BatchMode::None;
  bool yes = false;     // --yes: no question
  bool dryRun = false;  // --dry-run: print what would be done, change nothing
  bool trash = false;   // --trash: deleted files and discarded backups go to the trash
  // The file calls to make in place of the system's (tests put failures in); unset: the
  // system's, or the dry run's pretend calls.
  std::optional<actions::Ops> ops = std::nullopt;
  // --from: a file no longer as the saved result recorded it is refused and named, and the
  // batch goes on with the rest (ActionHost::PassOverChanged).
  bool passOverChanged = false;
};

// "delete", "hardlink", "symlink", "shortcut" or "copy"; None for anything else.
actions::BatchMode ParseBatchMode(const std::string& text);

// Where the batch talks: answers come from `in` when `interactive` (a terminal), the files
// changed go to `out`, questions, messages and the summary to `err`.
struct BatchStreams {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
  bool interactive;
};

// Asks `question` on io.err and reads one answer line from io.in; only "y" or "yes" (any
// case) is a yes.
bool AskYes(const BatchStreams& io, const std::string& question);

// Runs the batch over the group rows of `lists` (listing each through the engine).
// Returns the exit status: 0 when every step was done (or, in a dry run, would be), 1 when a
// step failed or was refused or the question was declined, 2 when the question cannot be asked
// (no terminal and no --yes).
int RunConsoleBatch(engine::SearchResult& eng, actions::ResultLists& lists,
                    const BatchRequest& request, const BatchStreams& io);

}  // namespace tspot::cli
