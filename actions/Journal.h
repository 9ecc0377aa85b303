#pragma once
// The action journal: every file an action of the window or of the console batch touched,
// one JSON record per line, appended under $XDG_STATE_HOME/Orlivane/. A step's record is
// written in one write() to a file opened with O_APPEND and flushed with fsync before the
// step is reported done, so a crash never leaves a change on disk that the journal does not
// know; two programs appending at once never mix their lines. Records are grouped by run: one
// batch or one action is one run.
//
// Records ("type"): "run" (a run's header: its label and where it ran), "step" (one file
// touched), "undo" (one step of a run put back, or left), "undone" (a run that was undone).

#include <cstdint>
#include <string>
#include <vector>

#include "actions/JournalLine.h"

namespace tspot::actions {

struct Step;

class Journal {
 public:
  // $XDG_STATE_HOME/Orlivane/journal.jsonl; $HOME/.local/state/... when the variable is unset
  // or not an absolute path.
  static std::string DefaultPath();

  // `from` names the program part that writes: "window" or "console".
  Journal(std::string path, std::string from) : path_(std::move(path)), from_(std::move(from)) {}
  const std::string& Path() const { return path_; }

  // Opens a run named `label` ("Hard link all"), unless one is open: a run opened inside
  // another (an action of a batch) joins it; an empty label takes the outer or a later one.
  // The run's header is written with its first step, so a run that touched nothing leaves no
  // trace. Every BeginRun has its EndRun.
  void BeginRun(const std::string& label);
  void EndRun();

  // Writes the record of one step done and flushes it to disk. A step outside any run is a
  // run of its own. Returns 0 or an errno value, with a text in `error`.
  int Record(const Step& step, std::string* error);
  // Writes one record as it is (the undo's records), flushed like a step's.
  int Append(const JournalLine& record, std::string* error);

  struct Contents {
    std::vector<JournalLine> records;
    std::vector<std::string> warnings;  // one per damaged line, which is skipped
    int err = 0;                        // the journal could not be read (not: it does not exist)
  };
  static Contents Read(const std::string& path);

  // The time now, in nanoseconds since the epoch, as records carry it.
  static int64_t Now();

 private:
  int Write(const std::string& line, std::string* error);

  std::string path_;
  std::string from_;
  std::string label_;
  std::string run_;
  int depth_ = 0;
  int64_t seq_ = 0;
  bool headerWritten_ = false;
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
// "clone".
const char* OpName(int op);
// The action's name, for a run that was not given one: "Delete", "Hard link", ...
const char* OpTitle(int op);

}  // namespace tspot::actions
