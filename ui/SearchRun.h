#pragma once
// One search of the window, run on a worker thread of its own so that the window's event loop
// never waits for it. What the search tells arrives on the window's thread through queued
// calls: progress, the groups found (as copies: the window never reads the catalogue the
// worker is filling), and the end, after which the result is handed over whole.

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/FileRecord.h"
#include "engine/SearchOptions.h"
#include "engine/SearchProgress.h"
#include "engine/SearchResult.h"

namespace tspot::ui {

// A group as the search found it, copied on the worker for the window.
struct FoundGroup {
  std::vector<int> entries;                 // the anchor first, then its members in catalogue order
  std::vector<engine::FileRecord> records;  // their records, in the same order (own their strings)
};

// The counters of the result so far, as the summary line and the reclaimable figure show them.
struct FoundSoFar {
  QString summary;  // SummaryText of the result so far
  int groups = 0;
  int64_t reclaimable = 0;
};

class SearchRun : public QObject {
  Q_OBJECT

 public:
  // `onGroupFound`, when set, runs on the worker thread after each group has been sent to
  // the window (tests hold the worker there).
  SearchRun(engine::SearchOptions options, std::function<void(size_t group)> onGroupFound = {},
            QObject* parent = nullptr);
  // Cancels the search and waits for the worker; what it still had to tell is dropped.
  ~SearchRun() override;
  SearchRun(const SearchRun&) = delete;
  SearchRun& operator=(const SearchRun&) = delete;

  void Start();
  // Asks the search to stop at its next poll; finished() follows.
  void Cancel() { cancel_ = true; }
  // Waits for the worker to end and hands over the result (once).
  engine::SearchResult TakeResult();

 signals:
  // The phase, and the folder the walk merges now (empty but while scanning).
  void progressed(const engine::SearchProgress& progress, const QString& folder);
  // Delivered on the window's thread by a direct call: the receiver may move the groups out.
  void groupsFound(std::vector<FoundGroup>& groups, const FoundSoFar& soFar);
  // The search has ended (done or cancelled): TakeResult() returns at once.
  void finished();

 private:
  class Observer;
  void Run();

  const engine::SearchOptions options_;
  const std::function<void(size_t)> onGroupFound_;
  std::atomic<bool> cancel_{false};
  engine::SearchResult result_;  // written by the worker before finished(), read after join
  std::thread worker_;
};

}  // namespace tspot::ui
