#pragma once
// The services every duplicate action shares: the backup name with set aside, restore and
// discard; the error report with the system's text; the link-capable volume test; the kept
// file; the check that a file is still what the search saw; and the epilogue.

#include <string>

#include "actions/ActionHost.h"
#include "engine/Finfo.h"

namespace tspot::actions {

inline constexpr const char* kErrorCaption = "Error in Echoframe";
// The caption of a box that reports a step done with something left over (a backup kept).
inline constexpr const char* kWarningCaption = "Warning in Twinspot";

// The outcome of one file operation: errno 0 on success; otherwise `text` is the system's
// explanation, taken when the call failed (GIO's own text for the trash).
struct OpResult {
  int err = 0;
  std::string text;
  bool ok() const { return err == 0; }
  static OpResult From(int err, const std::string& message = {});
};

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

// An error box: `text` + `name` + "\n\n" + the system's text of `result`.
void ShowErr(ActionHost& host, const std::string& text, const std::string& name,
             const OpResult& result);
// An error box with the text alone (caption "Error in Echoframe", OK).
void ShowError(ActionHost& host, const std::string& text);

// True when the volume holding the name `path` can hold hard and symbolic links (the volume of
// its folder: a symbolic link is not followed to another volume).
bool CanHoldLinks(const Ops& ops, const std::string& path);
// The mount point that holds the name `path`, as messages name its file system.
std::string MountPointHolding(const std::string& path);
// True when the folder of `path` and the file `other` lie on one file system (same st_dev);
// true also when either cannot be looked at (the later steps report that).
bool SameFileSystem(const std::string& path, const std::string& other);

// True when `a` and `b` are one directory entry reached by two paths (the same folder,
// through a link or a bind mount, and the same name): replacing or deleting one would take the
// other with it. Distinct hard-linked names of one file are not one entry.
bool SameEntry(const std::string& a, const std::string& b);
// Refuses an item that is the kept file's own entry: says so and returns true. bCancel is
// left alone, as for the other checks: the action goes on with the next item.
bool RefuseSameEntry(ActionHost& host, const std::string& item, const std::string& kept);

// A real file (plain, or one of several hard-linked names), not a shortcut or symbolic link.
inline bool IsTrueFile(int kind) {
  return kind == engine::kPlain || kind == engine::kHardLink;
}
// True when the extension of the last component is ".lnk", ignoring case.
bool HasLnkExtension(const std::string& path);
// The name of a link (or copy) that replaces `path`, a file of kind `kind`: a shortcut's final
// ".lnk" dropped (the link stands for the file the shortcut named); any other file keeps its
// own name, ".lnk" or not.
std::string LinkName(const std::string& path, int kind);
// The name of a shortcut that replaces `path`: ".lnk" appended unless already there.
std::string ShortcutName(const std::string& path);

// A record's file as a step reports it to the journal.
StepFile FileOf(const engine::FINFO& info);

// The record of a row.
engine::FINFO& RowInfo(ActionHost& host, int row);
bool AllSelected(ActionHost& host);
// The kept file among the rows that are not selected, as the keep policy picks it
// (SearchResult::Keep: a true file under a keep folder first, then by its rule; by default the
// first true file in display order); -1 when there is none.
int FindKeptRow(ActionHost& host);
// Refuses a file under a keep folder: says so and returns true.
bool RefuseKeepFolder(ActionHost& host, const std::string& path);

// Whether a file is still what the search saw: its name exists, it is of the same sort, and
// the file whose contents count (for a link, the file it leads to) has the identity, size,
// modification time and change time recorded by the scan. `own`, when given, lets through
// what our own steps did (OwnChanges): a change time our step set, a link whose target we
// replaced by a link to the kept file, a link whose target we deleted.
enum class Recheck { Same, Vanished, Changed };
Recheck CheckUnchanged(const engine::FINFO& info, const OwnChanges* own = nullptr);
// Refuses to touch a file that is no longer what the search saw: shows why, sets bCancel and
// returns true. `kept` words the message for the file that is to stay.
bool RefuseChanged(ActionHost& host, const engine::FINFO& info, bool kept);

// After a step of ours changed the disk for `item` (deleted, or replaced by a link to
// `kept`): records it in the host's OwnChanges, with the change times it gave the files still
// listed (other names of the item, the kept file).
void NoteOwnStep(ActionHost& host, const engine::FINFO& item, const engine::FINFO& kept,
                 bool deleted);
// Records the change time the file `id` has now, found through a listed row that stands for
// it (its own name, another hard-linked name, or a link to it): our step just set it.
void NoteOwnCTime(ActionHost& host, const platform::FileId& id);

// After a replacement: the row's record takes its new kind, path and target, and the identity,
// size and time of the file it now stands for; the row shows the new caption and image.
void UpdateEntry(ActionHost& host, int row, int kind, const std::string& newPath,
                 const std::string& target, const engine::FINFO& standsFor);

// The end of every action: the next group when "Auto advance" is checked, otherwise the
// current group shown again.
void Epilogue(ActionHost& host);

}  // namespace tspot::actions
