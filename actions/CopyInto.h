#pragma once
// The actions on the files a search against a reference folder listed as having no copy
// there:
//  - "Copy into the reference folder, keeping relative paths": each file is copied under that
//    folder, at its path relative to the search root it lies under. Nothing is overwritten;
//    the copy keeps the file's mode, times and extended attributes; the file itself is never
//    changed. Each copy is journaled (Step::CopyInto), so that undo removes a copy that has
//    not changed since.
//  - deleting (or trashing) a listed file: only once its copy under the reference folder (at
//    that same relative path) is proven, at that moment, to hold its whole contents; a file
//    without one is refused, since nothing else holds its contents.
//  - moving a listed file under another folder, at its relative path, never replacing.

#include <string>
#include <vector>

#include "actions/ActionHost.h"

namespace tspot::actions {

struct CopyIntoOutcome {
  std::vector<int> copied;  // the catalogue entries copied, in the order given
  int refused = 0;          // left out: the name was taken, or the file changed or went
  bool stopped = false;     // a failure (or the journal) stopped the run before its end
};

// Copies the catalogue entries `entries` of host.Result() into `reference` (MovedPath of each
// path under `roots`). Each file must still be what the search saw (identity, size, times) when
// copied and once the copy is made (else the copy is removed again); a name taken under the
// reference folder is refused and told; missing folders are made (not in a dry run). A copy
// that fails for another reason is told and stops the run.
CopyIntoOutcome CopyIntoReference(ActionHost& host, const std::vector<int>& entries,
                                  const std::string& reference,
                                  const std::vector<std::string>& roots);

// Deletes (or moves to the trash, by host.UseTrash()) each of `entries` whose copy under
// `reference` (MovedPath) passes ProveCopy and holds equal bytes to the end, compared now.
// Returns the entries removed; the others are told and left.
std::vector<int> RemoveCopied(ActionHost& host, const std::vector<int>& entries,
                              const std::string& reference, const std::vector<std::string>& roots);

// Moves each of `entries` under `folder` at its path relative to its root (MovedPath), never
// replacing, journaled as a move (undo moves it back). Each must still be what the search saw.
// Returns the entries moved.
std::vector<int> MoveListed(ActionHost& host, const std::vector<int>& entries,
                            const std::string& folder, const std::vector<std::string>& roots);

}  // namespace tspot::actions
