#pragma once
// The one gate every step that removes, renames away or replaces a file passes: the search
// proposes, the step proves. Delete, the three link replacements and every batch mode call it
// for each item, in the window and on the console alike.

#include "actions/ActionHost.h"
#include "engine/FileRecord.h"

namespace tspot::actions {

enum class Proof {
  Proven,   // the item may be acted on
  Refused,  // left as it is, with a message; the action goes on with the next item
  Stop,     // the item or the kept file changed since the search: message shown, StopRequested set
};

// Decides whether `item` may be removed or replaced in favour of `kept`, as the disk is now:
//  - the item is not under a keep folder;
//  - the item and the kept file are two directory entries (not one entry reached by two
//    paths) and two files: an item whose own entry has the kept file's identity (a file
//    bind-mounted onto another name, another hard-linked name of the kept file) is refused,
//    whatever its link count says;
//  - neither name is a mount point (the data under a mounted name is not where it seems);
//  - both are still what the search saw (identity, size, modification and change time; our
//    own earlier steps excepted, see OwnChanges), else Stop;
//  - their contents are equal in full: when the groups were compared over a leading part
//    only (SearchResult::PartialLimit), or some were matched by digests kept from an earlier search
//    (SearchResult::DigestGroupCount), or come from a saved result
//    (SearchResult::FromSavedResult), the two files are read to their ends and compared now.
// With the host's PassOverChanged, a changed item is Refused (not Stop), so that the action
// goes on with the next one.
// A link item that leads nowhere because our own step deleted its file holds nothing and
// passes the contents test.
Proof ProveCopy(ActionHost& host, const engine::FileRecord& item, const engine::FileRecord& kept);

// " the first N MiB" wording of a compared range in bytes, for messages.
std::string ComparedPart(int64_t bytes);

}  // namespace tspot::actions
