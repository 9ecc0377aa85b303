#pragma once
// The action journal: every file an action of the window or of the console batch touched,
// one JSON record per line, appended under $XDG_STATE_HOME/Orlivane/. Each step is written
// ahead: an intent record, flushed with fsync before the step's first change to the disk, and
// its outcome after the change. A crash in between leaves an intent without an outcome, which
// the listing shows and the undo takes back from what the disk holds. Every record goes in one
// write() to a file opened with O_APPEND under an exclusive lock, so two programs appending at
// once never mix their lines. Records are grouped by run: one batch or one action is one run.
//
// Records ("type"): "run" (a run's header: its label and where it ran), "intent" (a step about
// to change a file, with the file's identity, owner, group, mode, times and extended
// attributes), "step" (the step's outcome: one file touched), "undo" (one step of a run put
// back, or left), "abandoned" (a step that failed after its intent and changed nothing),
// "undone" (a run that was undone, or whose steps are all settled).
// Files are named by (inode, "...Fs": the file system's lasting identity) beside the device
// number, which changes between boots; records without "...Fs" are matched by device number.

#include <cstdint>
#include <string>
#include <vector>

#include "actions/JournalLine.h"

namespace tspot::actions {

struct Step;

class Journal {
 public:
  // $XDG_STATE_HOME/Orlivane/journal.jsonl; $HOME/.local/state/... when the variable is unset
  // or not an absolute path. Empty when neither gives an absolute folder: there is no place for
  // a journal, and a journal of that path refuses every record (NoPlaceText says why).
  static std::string DefaultPath();
  static const char* NoPlaceText();

  // Runs older than this are dropped from the journal at the start of a later run, and so are
  // the oldest runs while the file is larger than kPruneBytes.
  static constexpr int64_t kPruneAgeNs = int64_t{90} * 24 * 3600 * 1000000000;
  static constexpr int64_t kPruneBytes = int64_t{32} << 20;

  // `from` names the program part that writes: "window" or "console".
  Journal(std::string path, std::string from) : path_(std::move(path)), from_(std::move(from)) {}
  const std::string& Path() const { return path_; }

  // Opens a run named `label` ("Hard link all"), unless one is open: a run opened inside
  // another (an action of a batch) joins it; an empty label takes the outer or a later one.
  // The run's header is written with its first step, so a run that touched nothing leaves no
  // trace. Every BeginRun has its EndRun.
  void BeginRun(const std::string& label);
  void EndRun();

  // Writes the intent of a step about to change the disk and flushes it: the file's identity and
  // its metadata as it is now (FileMeta). Called before the step's first change; a failure
  // means the step must not start. Returns 0 or an errno value, with a text in `error`.
  int Intent(const Step& step, std::string* error);
  // Writes the record of one step done (its outcome; the intent's metadata is repeated in it)
  // and flushes it to disk. A step outside any run is a run of its own. Returns 0 or an errno
  // value, with a text in `error`.
  int Record(const Step& step, std::string* error);
  // Writes one record as it is (the undo's records), flushed like a step's.
  int Append(const JournalLine& record, std::string* error);

  struct Contents {
    std::vector<JournalLine> records;
    std::vector<std::string> warnings;  // one per damaged line, which is skipped
    int err = 0;                        // the journal could not be read (not: it does not exist)
  };
  static Contents Read(const std::string& path);

  // Drops, in one rename, the runs that began before `now - maxAgeNs`, then the oldest runs
  // while what is left is larger than `maxBytes` (the last run always stays). Does nothing when
  // no run is to go. Returns 0 or an errno value, with a text in `error`.
  static int Prune(const std::string& path, int64_t now, int64_t maxAgeNs, int64_t maxBytes,
                   std::string* error);

  // The time now, in nanoseconds since the epoch, as records carry it.
  static int64_t Now();

 private:
  int Write(const std::string& line, std::string* error);
  // A new run id, and the journal pruned (at the start of a run).
  int StartRun(std::string* error);
  // Records an intent whose outcome never came as "abandoned" when the disk shows the step
  // changed nothing (see Journal.cpp).
  void SettlePending();
  // The run header when it has not been written yet.
  std::string Header(const Step& step) const;

  std::string path_;
  std::string from_;
  std::string label_;
  std::string run_;
  int depth_ = 0;
  int64_t seq_ = 0;
  bool headerWritten_ = false;
  // The intent written last, until its outcome is recorded.
  JournalLine pending_;
  bool hasPending_ = false;
};

// Opens a run of the host's journal for the life of the scope (nothing without a journal).
class ActionHost;
class JournalRun {
 public:
  JournalRun(ActionHost& host, const std::string& label);
  ~JournalRun();
  JournalRun(const JournalRun&) = delete;
  JournalRun& operator=(const JournalRun&) = delete;

 private:
  Journal* journal_;
};

// The op's word in records and listings: "delete", "hardlink", "symlink", "shortcut", "copy",
// "clone", "move".
const char* OpName(int op);
// The action's name, for a run that was not given one: "Delete", "Hard link", ...
const char* OpTitle(int op);

}  // namespace tspot::actions
