/*
 * Carries one act over the marked files of many groups, one group at a time. The constructor
 * prepares the host; Step lists the next group that holds pending files and passes it to Act,
 * which selects the rows and calls the single-group action of the mode; Finish puts the host back.
 * An entry leaves pending_ once its group is handled, so what remains at the end was not reached.
 * Files left alone are gathered with a reason in result_, which MarkedReport turns into text.
 */
#include "actions/MarkedRun.h"

#include <algorithm>

#include "actions/ActionRows.h"
#include "actions/CloneAction.h"
#include "actions/DeleteAction.h"
#include "actions/LinkActions.h"
#include "actions/MoveAction.h"
#include "actions/Recheck.h"
#include "engine/SearchProgress.h"
#include "engine/SizeFormat.h"

namespace tspot::actions {

namespace {

// Zero is written out here and does not go through FormatCount.
std::string Count(int64_t n) {
  return n == 0 ? std::string("0") : engine::FormatCount(n);
}

std::string Files(int64_t n) {
  return Count(n) + (n == 1 ? " marked file" : " marked files");
}

}  // namespace

std::string MarkedLabel(MarkedMode mode) {
  switch (mode) {
    case MarkedMode::Trash:
      return "Marked: trash";
    case MarkedMode::Delete:
      return "Marked: delete";
    case MarkedMode::HardLink:
      return "Marked: hard link";
    case MarkedMode::SymLink:
      return "Marked: symbolic link";
    case MarkedMode::Shortcut:
      return "Marked: shortcut";
    case MarkedMode::Clone:
      return "Marked: clone";
    case MarkedMode::Move:
      return "Marked: move";
  }
  return "Marked";
}

std::string MarkedQuestion(MarkedMode mode, const Marks::Counts& counts,
                           const std::string& folder) {
  const std::string what = Files(counts.files) + " (" + engine::ShortSize(counts.bytes) + ")";
  switch (mode) {
    case MarkedMode::Trash:
      return "Move " + what + " to the trash?";
    case MarkedMode::Delete:
      return "Delete " + what + "?";
    case MarkedMode::HardLink:
      return "Replace " + what + " with hard links to the kept file of each group?";
    case MarkedMode::SymLink:
      return "Replace " + what + " with symbolic links to the kept file of each group?";
    case MarkedMode::Shortcut:
      return "Replace " + what + " with shortcuts to the kept file of each group?";
    case MarkedMode::Clone:
      return "Share the data of " + what + " with the kept file of each group?";
    case MarkedMode::Move:
      return "Move " + what + " to\n" + folder + "?";
  }
  return {};
}

std::string MarkedReport(const MarkedResult& result) {
  std::string text = Count(result.done) + (result.done == 1 ? " file done." : " files done.");
  if (result.stopped) text += " The run stopped before its end.";
  if (!result.refused.empty()) {
    text += "\n\nLeft as they are:";
    for (const auto& [path, why] : result.refused) text += "\n" + path + ": " + why;
  }
  return text;
}

MarkedRun::MarkedRun(ActionHost& host, MarkedMode mode, const std::vector<int>& marked,
                     std::string folder, std::vector<std::string> roots)
    : host_(host),
      mode_(mode),
      folder_(std::move(folder)),
      roots_(std::move(roots)),
      pending_(marked.begin(), marked.end()) {
  // Own changes noted earlier are dropped, since ProveContents accepts them as proof for links
  // whose target was deleted or replaced.
  host.Own().Clear();
  run_.emplace(host, MarkedLabel(mode));
  // A stop left over from before would make the first Step return false.
  host.StopRequested = false;
  if (mode == MarkedMode::Trash || mode == MarkedMode::Delete)
    host.TrashOverride = mode == MarkedMode::Trash ? 1 : 0;
  host.SetBatchRunning(true);
  // With no group selected, a host that ignores selecting the row already on display, as
  // ListActionHost does, still lists the first group.
  host.ClearGroupSelection();
}

MarkedRun::~MarkedRun() {
  // A run dropped before its end still gives the host its state back; after an explicit Finish
  // this returns at once.
  Finish();
}

bool MarkedRun::Step() {
  if (finished_ || host_.StopRequested) return false;
  const engine::SearchResult& eng = host_.Result();
  // The next group row that holds a marked file not handled yet.
  for (; next_ < host_.GroupCount() && !pending_.empty(); ++next_) {
    const int anchor = host_.GroupAnchor(next_);
    if (anchor < 0 || static_cast<size_t>(anchor) >= eng.FileRecords.size()) continue;
    // Read before the group is listed, so that marked files the listing drops can be told from
    // those it still shows.
    const std::vector<int> expected = eng.RecordedGroupOf(anchor);
    std::vector<int> marked;
    for (int e : expected)
      if (pending_.count(e)) marked.push_back(e);
    if (marked.empty()) continue;
    // next_ moves on before the group is acted on: for row 4, SelectGroup gets 4 and the following
    // Step starts at 5.
    host_.SelectGroup(next_++);
    ++result_.groups;
    const auto& list = host_.Result().FileRecords;
    // The listing looked at the files again: a marked file it no longer shows is named.
    std::unordered_set<int> rows;
    for (int r = 0; r < host_.RowCount(); ++r) rows.insert(host_.RowEntry(r));
    for (int e : marked) {
      if (rows.count(e)) continue;
      // Without this, Finish would name the file a second time.
      pending_.erase(e);
      result_.refused.emplace_back(list[static_cast<size_t>(e)].Path(),
                                   WhyNotListed(host_, list[static_cast<size_t>(e)]));
    }
    Act();
    return true;
  }
  return false;
}

void MarkedRun::Act() {
  const auto& list = host_.Result().FileRecords;
  std::vector<int> chosen;  // entries of the rows selected
  for (int r = 0; r < host_.RowCount(); ++r) {
    const int e = host_.RowEntry(r);
    const bool act = pending_.count(e) > 0;
    // Unmarked rows are set too, so a selection left from the listing cannot bring an unmarked
    // file into the action. Entries are collected because row numbers shift when the action
    // removes rows.
    host_.SetRowSelected(r, act);
    if (act) chosen.push_back(e);
  }
  // Taken out before the action, whatever its outcome, so each entry is tried once.
  for (int e : chosen) pending_.erase(e);
  if (chosen.empty()) return;
  // The selection has to be in place by now, as the kept file is chosen among the unmarked ones.
  if (FindKeptRow(host_) < 0) {
    for (int e : chosen)
      result_.refused.emplace_back(list[static_cast<size_t>(e)].Path(),
                                   "every file of its group is marked: nothing would be kept");
    return;
  }
  // The difference over the action is this group's share: with 5 files chosen, a rise from 7 to 10
  // adds 3 to done and reports 2 as left.
  const int before = host_.StepsReported();
  switch (mode_) {
    case MarkedMode::Trash:
    case MarkedMode::Delete:
      // Both modes make the same call; TrashOverride, set in the constructor, tells them apart.
      DeleteSelected(host_);
      break;
    case MarkedMode::HardLink:
      HardLinkSelected(host_);
      break;
    case MarkedMode::SymLink:
      SymlinkSelected(host_);
      break;
    case MarkedMode::Shortcut:
      ShortcutSelected(host_);
      break;
    case MarkedMode::Clone:
      CloneSelected(host_);
      break;
    case MarkedMode::Move:
      MoveSelected(host_, folder_, roots_);
      break;
  }
  const int done = host_.StepsReported() - before;
  result_.done += done;
  // The action told of each file it left in a box of its own.
  if (const int left = static_cast<int>(chosen.size()) - done; left > 0)
    result_.refused.emplace_back(std::to_string(left) + (left == 1 ? " file" : " files") +
                                     " of the group of " +
                                     list[static_cast<size_t>(chosen.front())].Path(),
                                 "refused when proven, as the messages said");
}

MarkedResult MarkedRun::Finish() {
  // A second call returns the same result and leaves the host alone, which may be in use by
  // another run by then.
  if (finished_) return result_;
  finished_ = true;
  // Read before StopRequested is cleared below. After a stop the pending files are not named,
  // since their groups may just not have had their turn.
  result_.stopped = host_.StopRequested;
  if (!result_.stopped) {
    // Marked files of groups the group list no longer shows (removed from it).
    std::vector<int> left(pending_.begin(), pending_.end());
    // The set has no order of its own; sorting names the files in catalogue order.
    std::sort(left.begin(), left.end());
    const auto& list = host_.Result().FileRecords;
    for (int e : left)
      if (e >= 0 && static_cast<size_t>(e) < list.size())
        result_.refused.emplace_back(list[static_cast<size_t>(e)].Path(),
                                     "its group is not in the group list");
  }
  host_.StopRequested = false;
  host_.TrashOverride = -1;
  host_.SetBatchRunning(false);
  run_.reset();
  return result_;
}

MarkedResult RunMarked(ActionHost& host, MarkedMode mode, const std::vector<int>& marked,
                       std::string folder, std::vector<std::string> roots) {
  MarkedRun run(host, mode, marked, std::move(folder), std::move(roots));
  while (run.Step()) {
  }
  return run.Finish();
}

}  // namespace tspot::actions
