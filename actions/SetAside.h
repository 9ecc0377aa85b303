#pragma once
// A name set aside under a backup name (never replacing anything) and put back, and a name
// deleted or moved to the trash: the steps every replacing action is built from.

#include <string>

#include "actions/OpResult.h"
#include "actions/Ops.h"
#include "platform/Trash.h"

namespace tspot::actions {

// `name` with ".backup" appended to the whole name: /a/x.txt gives /a/x.txt.backup.
std::string BackupName(const std::string& name);

// restore false (set aside): renames `name` to its backup name, or, when that name is taken,
// to the first free one of name.backup.1, name.backup.2, ...; `backup` receives the name used.
// Nothing is ever replaced. restore true: renames `backup` back to `name`, again without
// replacing anything (a file that appeared under `name` meanwhile makes it fail).
OpResult RenFile(const Ops& ops, const std::string& name, bool restore, std::string& backup);

// Deletes the name `path` itself (a set-aside backup, or a file the user deletes): to the
// trash when `recycle`, else unlinked. `where` (may be null) receives the trash entry.
OpResult DelFile(const Ops& ops, const std::string& path, bool recycle,
                 platform::TrashEntry* where = nullptr);

}  // namespace tspot::actions
