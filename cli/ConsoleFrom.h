#pragma once
// `tspot --batch MODE --from FILE`: the console batch acting on a result saved earlier (the
// JSON report) instead of on a search made now. No Qt.
//
// The saved groups are claims. Each group is listed again (its files read and compared), and
// each file is proven at the moment of its step as after a search: its identity, size and
// times are those saved, and its contents equal the kept file's in full. A file that is not
// (edited, deleted, replaced by another file, even one of the same size and times) is refused
// and named, and the batch goes on with the rest.

#include <string>

#include "cli/ConsoleBatch.h"
#include "engine/KeepPolicy.h"

namespace tspot::cli {

struct FromRequest {
  std::string file;         // the saved result
  BatchRequest batch;       // mode, --yes, --dry-run, --trash
  engine::KeepPolicy keep;  // --keep and --keep-rule as given on the command line
  bool keepFoldersGiven = false;
  bool keepRuleGiven = false;
};

// The keep policy a batch on a saved result uses: the command line's keep folders when any was
// given, else the saved ones; the command line's keep rule when it was given, else the saved
// one. Not resolved.
engine::KeepPolicy KeepForSavedResult(const engine::KeepPolicy& saved, const FromRequest& request);

// Reads the saved result and runs the batch on it. Returns the exit status: that of
// RunConsoleBatch, or 2 when the file cannot be read as a saved result or a keep folder
// (given or saved) does not exist.
int RunBatchFromSavedResult(const FromRequest& request, const BatchStreams& io);

}  // namespace tspot::cli
