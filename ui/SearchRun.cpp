#include "ui/SearchRun.h"

#include <QMetaObject>
#include <chrono>
#include <utility>

#include "engine/GroupFinder.h"
#include "engine/ProgressPace.h"
#include "engine/Search.h"
#include "engine/SearchObserver.h"
#include "ui/PathText.h"

namespace tspot::ui {

// Runs on the worker: copies what the window shows and posts it to the window's thread. Groups
// are sent in batches about every 20 ms, so a search of 100,000 groups does not post 100,000
// events.
class SearchRun::Observer final : public engine::SearchObserver {
 public:
  explicit Observer(SearchRun& run) : run_(run) {}

  void Progress(const engine::SearchProgress& progress) override {
    Send(last_);
    const QString folder = progress.phase == engine::SearchProgress::Phase::kScanning
                               ? DisplayText(folder_)
                               : QString();
    QMetaObject::invokeMethod(
        &run_, [run = &run_, progress, folder] { emit run->progressed(progress, folder); },
        Qt::QueuedConnection);
  }
  void Folder(const std::string& dir) override { folder_ = dir; }
  void GroupFound(const engine::SearchResult& result, size_t group) override {
    FoundGroup found;
    for (int e : result.EntriesOfGroup(group)) {
      found.entries.push_back(e);
      found.records.push_back(result.FileRecords[static_cast<size_t>(e)]);
    }
    pending_.push_back(std::move(found));
    last_ = &result;
    if (run_.onGroupFound_) {
      // The window gets the group before the worker is held.
      Send(&result);
      run_.onGroupFound_(group);
    } else if (pace_.Due()) {
      Send(&result);
    }
  }
  bool CancelRequested() override { return run_.cancel_.load(std::memory_order_relaxed); }

  // Posts the groups not sent yet, with the counters of `result` (the search's result, read on
  // the worker that fills it).
  void Send(const engine::SearchResult* result) {
    if (pending_.empty()) return;
    if (result) {
      soFar_.summary = DisplayText(engine::SummaryText(*result));
      soFar_.groups = result->GroupsRecorded;
      soFar_.reclaimable = result->ReclaimableBytes;
    }
    pace_.Done();
    QMetaObject::invokeMethod(
        &run_,
        [run = &run_, groups = std::move(pending_), soFar = soFar_]() mutable {
          emit run->groupsFound(groups, soFar);
        },
        Qt::QueuedConnection);
    pending_.clear();
  }

 private:
  SearchRun& run_;
  std::string folder_;
  std::vector<FoundGroup> pending_;
  const engine::SearchResult* last_ = nullptr;  // the result being filled, once a group is found
  FoundSoFar soFar_;
  engine::ProgressPace pace_;
};

SearchRun::SearchRun(engine::SearchOptions options, std::function<void(size_t)> onGroupFound,
                     QObject* parent)
    : QObject(parent), options_(std::move(options)), onGroupFound_(std::move(onGroupFound)) {}

SearchRun::~SearchRun() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
  // Calls the worker posted and the window has not run yet go with this object.
}

void SearchRun::Start() {
  worker_ = std::thread([this] { Run(); });
}

void SearchRun::Run() {
  Observer observer(*this);
  engine::SearchResult result = engine::Search(options_, observer);
  observer.Send(&result);
  result_ = std::move(result);
  QMetaObject::invokeMethod(
      this, [this] { emit finished(); }, Qt::QueuedConnection);
}

engine::SearchResult SearchRun::TakeResult() {
  if (worker_.joinable()) worker_.join();
  return std::move(result_);
}

}  // namespace tspot::ui
