#pragma once
// What the duplicate actions need from the window (or the console batch, or a test fake):
// the equal-files list, message boxes, the two check boxes, the preview and the group list.
// Every call comes from the thread that runs the action; an action never keeps a reference
// to a row across calls that may change the list.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "actions/Ops.h"
#include "engine/SearchResult.h"
#include "platform/FileSystem.h"
#include "platform/Trash.h"

namespace tspot::actions {

class Journal;

// Buttons of a message box, as the window shows them.
// YesNoSafe: Yes and No with No the default button, for a question whose Yes cannot be taken
// back lightly (deleting every file of a group, a batch over all groups, the undo of a run).
enum class Buttons { Ok, YesNo, YesNoCancel, YesNoSafe };
// The button the user pressed (Ok for a box with one button; closing a question counts as No,
// or as Cancel where there is one).
enum class Answer { Ok, Yes, No, Cancel };

// One file an action changed (or, in a dry run, would change).
// The answer of a box closed without pressing a button: OK, or the refusing button (No, or
// Cancel where there is one).
inline Answer DismissedAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok:
      return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoSafe:
      return Answer::No;
    case Buttons::YesNoCancel:
      return Answer::Cancel;
  }
  return Answer::No;
}

// A file as the search saw it.
struct StepFile {
  platform::FileId id;
  int64_t size = -1;
  int64_t mtime = 0;  // nanoseconds
  int64_t ctime = 0;
};

struct Step {
  // CopyInto: a file copied into a reference folder (`newPath`), the file itself left as it is.
  enum Op { Delete, HardLink, SymLink, Shortcut, Copy, Clone, Move, CopyInto };
  Op op;
  std::string path;     // the file as it was listed
  std::string newPath;  // its name afterwards (the same as path for Delete; where it went for Move)
  std::string target;   // the kept file linked to, or the file copied from (empty for Delete)
  // The replaced file's backup when it could not be discarded: the replacement stands, and
  // the old file stays under this name beside it. Empty when nothing was left behind.
  std::string backupLeft = {};
  // Clone: the bytes the file no longer holds apart from the kept file (the space freed), and
  // whether the file already shared all its blocks with the kept file (nothing done).
  int64_t bytes = 0;
  bool alreadyShared = false;
  // Clone: the file held nothing twice that sharing could free (its data is stored inline in
  // the file system's metadata, or it has no data blocks); nothing done.
  bool nothingToGain = false;
  // Hard link: the file already was another name of the kept file (nothing done, nothing
  // journaled).
  bool alreadyLinked = false;
  // For the journal: the item and the kept file as the search saw them (identity, size,
  // times; the kept file's are empty when the action had none), and where a deleted file
  // went: `trashed` when it went to the trash, with its entry when that could be found.
  StepFile item = {};
  std::string kept = {};
  StepFile keptFile = {};
  bool trashed = false;
  platform::TrashEntry trash = {};
};

// What our own steps did to files the search saw, so that a later check does not take our
// change for someone else's. Each entry states a fact about the disk right after our step; a
// later change by anyone else moves the change time again and is still noticed.
struct OwnChanges {
  // A name of this identity was replaced by a link to the kept file, or by a copy of its own
  // contents: links that led to that name now lead to the kept file or the copy (whose
  // identity is the value), with the same contents. One file may have been replaced so under
  // several names (hard-linked names, links copied), each by a file of its own.
  std::unordered_multimap<platform::FileId, platform::FileId, platform::FileIdHash> replacedBy;
  bool Replaced(const platform::FileId& was, const platform::FileId& now) const {
    auto [from, to] = replacedBy.equal_range(was);
    for (auto it = from; it != to; ++it)
      if (it->second == now) return true;
    return false;
  }
  // A name of this identity was deleted: links that led to it now lead nowhere.
  std::unordered_set<platform::FileId, platform::FileIdHash> deleted;
  // The change time of a file right after our step changed it (a new or removed name moves
  // it; the contents and the modification time stay).
  std::unordered_map<platform::FileId, int64_t, platform::FileIdHash> ctimeAfter;
  void Clear() {
    replacedBy.clear();
    deleted.clear();
    ctimeAfter.clear();
  }
};

class ActionHost {
 public:
  virtual ~ActionHost() = default;

  // The search's result: its catalogue FileRecords holds the record of every row.
  virtual engine::SearchResult& Result() = 0;

  // The stop flag of the action under way: set by an action that stops on a failure (and by
  // the window's Cancel during a batch); a batch clears it when it starts and when it ends.
  bool StopRequested = false;
  // A file found no longer as the result recorded it (changed, gone, replaced) is refused and
  // named, and the action goes on with the next file (and a batch with the next group)
  // instead of stopping: set for a batch acting on a saved result, whose files are expected
  // to have moved on in places. A failure of a file call still stops.
  bool PassOverChanged = false;

  // --- The equal-files list, rows in display order. ---
  virtual int RowCount() = 0;
  // Index into Result().FileRecords of the row's record. The record's Path() is the file's byte
  // path (never the displayed text); its Kind is the row's image.
  virtual int RowEntry(int row) = 0;
  virtual bool RowSelected(int row) = 0;
  virtual void SetRowSelected(int row, bool selected) = 0;
  // After a replacement the action has already changed the record (Path, Target, Kind); these
  // make the row show it: the caption is the new path, the image the new kind.
  virtual void SetRowCaption(int row, const std::string& path) = 0;
  virtual void SetRowImage(int row, int image) = 0;
  // Removes one row; the rows after it move up by one. Deleting actions call it for the
  // highest row first.
  virtual void RemoveRow(int row) = 0;

  // --- Messages: a modal box with this caption, text and buttons; returns the answer. ---
  virtual Answer MessageBox(const std::string& caption, const std::string& text,
                            Buttons buttons) = 0;

  // A box with one OK button (an error, or a warning of something left over). Shown at once,
  // except while a step holds its files (HeldMessages): then kept, and shown in order when the
  // step lets go, so that no other process of ours waits on a box the user has not closed.
  void Tell(const std::string& caption, const std::string& text);

  // While alive, the boxes of Tell are kept; its destructor shows them. Declared before the
  // StepLock of a step, so that the lock is released first.
  class HeldMessages {
   public:
    explicit HeldMessages(ActionHost& host);
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

   private:
    ActionHost& host_;
    bool outer_;
  };

  // --- Check boxes. ---
  virtual bool Recycle() = 0;  // "Recycle &bin": deletions go to the trash
  // Whether a deletion goes to the trash now: the check box, unless a run that names its own
  // way (trash or delete for good) set TrashOverride (1 trash, 0 for good; -1 none).
  int TrashOverride = -1;
  bool UseTrash() { return TrashOverride >= 0 ? TrashOverride != 0 : Recycle(); }
  virtual bool AutoAdvance() = 0;  // "&Auto advance": after an action, show the next group

  // --- The display around the list. ---
  // Gives the preview an empty name (with its "preview all" state), so that it lets go of the
  // file it shows, and clears the information panel. Called once per action before any file
  // is touched.
  virtual void ReleasePreview() = 0;
  // Shows the next group of the group list (the window's "next group" action).
  virtual void NextGroup() = 0;
  // Shows the current group again: the preview takes the first selected row's file.
  virtual void Refresh() = 0;
  // Opens `folder` (no trailing "/", except "/" itself) in the desktop's file manager;
  // `file` is the selected file in it, which a file manager that can select items selects.
  virtual void OpenFolder(const std::string& folder, const std::string& file) = 0;

  // --- The group list, for the batch. ---
  virtual int GroupCount() = 0;
  virtual void ClearGroupSelection() = 0;
  // Selects group row `row`, which lists its files in the equal-files list (filled, sorted,
  // default selection). Selecting the row already selected leaves the list as it is.
  virtual void SelectGroup(int row) = 0;
  // The catalogue index of the first file of group row `row`, the one the group list names
  // (its caption less one); -1 when the host cannot tell. The batch checks by it that listing
  // the row showed the group the search found there.
  virtual int GroupAnchor(int row) {
    (void)row;
    return -1;
  }
  // A batch starts (true) or ends (false): while it runs, Search, the directory browsing and
  // the directory and mask inputs are disabled and Cancel is enabled.
  virtual void SetBatchRunning(bool running) = 0;

  // --- Optional report of each file changed. ---
  // Actions never call it directly but through StepDone, which journals the step first.
  virtual void ItemDone(const Step& step) { (void)step; }

  // Reports one step done: its outcome record is written and flushed first (when the host has
  // a journal and its file calls are real, not a dry run's), then ItemDone is called. When the
  // journal cannot take the record, the step (already done on disk, and in the journal as
  // begun) is still reported, the user is told, StopRequested is set and false is returned: the
  // action stops, so that nothing more is changed that the journal would not know.
  bool StepDone(const Step& step);

  // Called by an action just before the first change a step makes to the disk for `item`
  // (`kept`: the file that stays, when the action has one). Writes the step's intent to the
  // journal and flushes it (when the host has a journal and its file calls are real). When the
  // journal cannot take it, nothing has been changed yet: the user is told, StopRequested is set
  // and false is returned, and the action stops before touching the file.
  // `newPath` names where a Move or a CopyInto puts the file (the other ops derive their new
  // name).
  bool StepStarts(Step::Op op, const engine::FileRecord& item, const engine::FileRecord* kept,
                  const std::string& newPath = {});

  // Steps reported through StepDone so far, over the host's life: a run counts what it did by
  // the difference.
  int StepsReported() const { return stepsReported_; }

  // The journal the actions of this host write to; none by default (tests, previews).
  void SetJournal(std::shared_ptr<Journal> journal) { journal_ = std::move(journal); }
  Journal* GetJournal() const { return journal_.get(); }

  // The file-system calls the actions make for this host: the system's unless a dry run or a
  // test put others in (ScopedOps). Each host owns its table; nothing is process-wide.
  const Ops& FileOps() const { return ops_; }
  void SetFileOps(Ops ops) { ops_ = std::move(ops); }

  // Our own changes so far (see OwnChanges); a batch starts with none.
  OwnChanges& Own() { return own_; }

 private:
  Ops ops_ = SystemOps();
  OwnChanges own_;
  std::shared_ptr<Journal> journal_;
  bool holding_ = false;
  int stepsReported_ = 0;
  std::vector<std::pair<std::string, std::string>> held_;  // caption, text
};

}  // namespace tspot::actions
