#pragma once
// The undo of one journal step of each kind (Undo.h tells the rules). Each checks what the
// disk holds against the record first (UndoProof.h), changes files only through `ops` (a dry
// run's table pretends), and says what it did.

#include "actions/Ops.h"
#include "actions/Undo.h"

namespace tspot::actions {

// A deleted file back from its trash entry.
UndoOutcome UndoFromTrash(const JournalLine& rec, const Ops& ops);
// A file replaced by a link (or a clone) made separate again.
UndoOutcome UndoSeparate(const JournalLine& rec, const Ops& ops);
// A file replaced by a link, whose old self is in the trash: it comes back from there.
UndoOutcome UndoReplaced(const JournalLine& rec, const Ops& ops);
// A step begun with no outcome recorded.
UndoOutcome UndoInterrupted(const JournalLine& rec, const Ops& ops);
// A file moved under another folder goes back to its name, while the name it was moved to
// still holds it (the identity the step recorded) and its old name is free.
UndoOutcome UndoMoved(const JournalLine& rec, const Ops& ops);
// A copy made in a reference folder is removed, while its name still holds the copy made
// (identity) and it has not changed since (change time); the file copied is not touched.
UndoOutcome UndoCopiedInto(const JournalLine& rec, const Ops& ops);

}  // namespace tspot::actions
