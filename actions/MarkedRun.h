#pragma once
// One act on the marked files of every group: trash, delete, link, clone or move them. Each
// group of the group list that holds marked files is listed in turn (which looks at its files
// again), its marked rows are selected and the mode's single-group action proves and acts on
// each against the group's kept file, chosen among its unmarked files. A group whose every
// real file is marked is refused whole (nothing would be kept); a marked file the listing no
// longer shows (gone, or changed since the search) is refused and named. Taken one group at a
// time, like BatchRun, so that a window can run it from its event loop.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "actions/ActionHost.h"
#include "actions/Journal.h"
#include "actions/Marks.h"

namespace tspot::actions {

enum class MarkedMode { Trash, Delete, HardLink, SymLink, Shortcut, Clone, Move };

// The run's name in the journal: "Marked: trash", "Marked: hard link", ...
std::string MarkedLabel(MarkedMode mode);
// The question asked first, naming the files and what they hold: "Delete 1,234 marked files
// (5.6 GiB)?", "Move 2 marked files (1.0 MiB) to\n/backup?".
std::string MarkedQuestion(MarkedMode mode, const Marks::Counts& counts,
                           const std::string& folder = {});

struct MarkedResult {
  int groups = 0;        // groups listed and handed to the action
  int done = 0;          // files acted on
  bool stopped = false;  // an action stopped on a failure, or Cancel was given
  // Files not acted on, with the reason (the path first).
  std::vector<std::pair<std::string, std::string>> refused;
};

// The end report: "3 files done." then the refused files with their reasons.
std::string MarkedReport(const MarkedResult& result);

class MarkedRun {
 public:
  // `marked`: the catalogue entries marked. For Move, `folder` is where the files go and
  // `roots` the search's roots, which their paths are taken relative to.
  MarkedRun(ActionHost& host, MarkedMode mode, const std::vector<int>& marked,
            std::string folder = {}, std::vector<std::string> roots = {});
  ~MarkedRun();
  MarkedRun(const MarkedRun&) = delete;
  MarkedRun& operator=(const MarkedRun&) = delete;

  // Handles the next group row that holds marked files; false, having done nothing, once none
  // is left or a stop was asked for.
  bool Step();
  // Ends the run (once): names the marked files no group row reached, clears StopRequested,
  // switches the controls back and closes the journal run.
  MarkedResult Finish();

 private:
  void Act();

  ActionHost& host_;
  MarkedMode mode_;
  std::string folder_;
  std::vector<std::string> roots_;
  std::unordered_set<int> pending_;  // marked entries not handled yet
  std::optional<JournalRun> run_;
  int next_ = 0;
  MarkedResult result_;
  bool finished_ = false;
};

// The whole run without a window (console, tests).
MarkedResult RunMarked(ActionHost& host, MarkedMode mode, const std::vector<int>& marked,
                       std::string folder = {}, std::vector<std::string> roots = {});

}  // namespace tspot::actions
