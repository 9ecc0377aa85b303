#pragma once
// Whether a file is still what the search saw, and the record of our own steps that lets
// their own effects through.

#include <string>

#include "actions/ActionHost.h"
#include "engine/FileRecord.h"
#include "platform/FileSystem.h"

namespace tspot::actions {

// Whether a file is still what the search saw: its name exists, it is of the same sort, and
// the file whose contents count (for a link, the file it leads to) has the identity, size,
// modification time and change time recorded by the scan. `own`, when given, lets through
// what our own steps did (OwnChanges): a change time our step set, a link whose target we
// replaced by a link to the kept file, a link whose target we deleted.
enum class Recheck { Same, Vanished, Changed };
Recheck CheckUnchanged(const engine::FileRecord& info, const OwnChanges* own = nullptr);
// Why a file of a group is not among the rows its listing shows now, for messages: "no longer
// exists", "has changed since the search", or "no longer has an equal file".
std::string WhyNotListed(ActionHost& host, const engine::FileRecord& f);
// Refuses to touch a file that is no longer what the search saw: shows why, sets StopRequested
// (unless the host passes over changed files, PassOverChanged) and returns true. `kept` words
// the message for the file that is to stay.
bool RefuseChanged(ActionHost& host, const engine::FileRecord& info, bool kept);

// After a step of ours changed the disk for `item` (deleted, or replaced by a link to
// `kept`): records it in the host's OwnChanges, with the change times it gave the files still
// listed (other names of the item, the kept file).
void NoteOwnStep(ActionHost& host, const engine::FileRecord& item, const engine::FileRecord& kept,
                 bool deleted);
// Records the change time the file `id` has now, found through a listed row that stands for
// it (its own name, another hard-linked name, or a link to it): our step just set it.
void NoteOwnCTime(ActionHost& host, const platform::FileId& id);

}  // namespace tspot::actions
