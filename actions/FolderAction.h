#pragma once
// Removing a duplicate folder as a whole: proven at that moment against its counterpart, then
// moved to the trash in one piece. The search proposes the folder (engine/FolderGroups); this
// proves it again from the disk, file by file, before anything is touched.

#include <string>

#include "engine/SearchResult.h"
#include "platform/Trash.h"

namespace tspot::actions {

class Journal;

// Why `folder` (ending in "/") may not be removed as a duplicate of `counterpart` (ending in
// "/"), looked at now; empty when it may. Proven: the two are different folders, neither
// inside the other nor reached through the other (no folder of one is a folder of the
// other, as a bind mount would make it); neither is or holds a keep folder of `eng.Keep`;
// `folder` holds exactly the files the search recorded under it (hidden names and names the
// options left out included: any such name refuses), each with the identity, size and times
// the search saw (nothing added, nothing changed), and nothing but folders, files and
// symbolic links; the counterpart holds each of them under the same relative name; and each
// pair is equal now: a file's bytes compared in full, a symbolic link's text. Empty folders
// in `folder` are no loss and are allowed.
std::string ProveDuplicateFolder(const engine::SearchResult& eng, const std::string& folder,
                                 const std::string& counterpart);

struct FolderRemoval {
  bool done = false;
  // Why nothing was done (the proof's refusal or the trash's error), empty when done.
  std::string message;
  platform::TrashEntry trash;  // where it went, when that could be found
};

// Proves `folder` (ProveDuplicateFolder) and moves it whole to the trash, where the desktop's
// file manager can restore it. A name added to the folder between the proof and the move goes
// to the trash with it, so nothing is lost either way. With a `journal`, the move is a run of
// its own written ahead (an intent naming the folder's identity, flushed before it moves, and
// the step with its trash entry), so that undo puts the folder back under its name while that
// name is free; a journal that refuses the intent leaves the folder untouched.
FolderRemoval TrashDuplicateFolder(const engine::SearchResult& eng, const std::string& folder,
                                   const std::string& counterpart, Journal* journal = nullptr);

}  // namespace tspot::actions
