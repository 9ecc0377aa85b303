#include "engine/GroupFinder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <tuple>
#include <unordered_set>

#include "engine/CacheReadAhead.h"
#include "engine/CompareOptions.h"
#include "engine/ContentClassifier.h"
#include "engine/FolderHandles.h"
#include "engine/IsEqual.h"
#include "engine/MissingFiles.h"
#include "engine/ProgressPace.h"
#include "engine/Reclaimable.h"
#include "engine/RootSpan.h"
#include "engine/SizeFormat.h"
#include "engine/WorkerPool.h"
#include "platform/CaseFold.h"
#include "platform/DescriptorBudget.h"
#include "platform/ErrorText.h"

namespace tspot::engine {

std::string PartialNote(int64_t partialLimit) {
  if (partialLimit < 0) return {};
  constexpr int64_t kMiB = 1048576;
  return " (compared the first " +
         (partialLimit % kMiB == 0 ? std::to_string(partialLimit / kMiB) + " MiB"
                                   : std::to_string(partialLimit) + " bytes") +
         " only)";
}

std::string DigestNote(int groups) {
  if (groups <= 0) return {};
  return " (" + std::to_string(groups) + (groups == 1 ? " group" : " groups") +
         " matched by cached digests only)";
}

std::string SummaryText(const SearchResult& eng, int64_t partialLimit) {
  std::string text = std::to_string(eng.GroupsRecorded) + " groups, " +
                     std::to_string(eng.FilesInGroups) + " files, " +
                     FormatSizePair(eng.FirstFilesBytes, eng.FurtherFilesBytes) +
                     PartialNote(partialLimit) + DigestNote(eng.DigestGroupCount);
  if (!eng.Unreadable.empty()) text += ", " + std::to_string(eng.Unreadable.size()) + " unreadable";
  return text;
}

std::string SummaryText(const SearchResult& eng) {
  return SummaryText(eng, eng.PartialLimit);
}

std::string ResultSummary(const SearchResult& eng) {
  // An incomplete result says so even when it found no group.
  return eng.GroupsRecorded > 0 || !eng.Unreadable.empty() ? SummaryText(eng) : std::string();
}

namespace {

constexpr size_t kJobItems = 256;     // runs are batched into jobs of about this many entries
constexpr size_t kAheadItems = 4096;  // entries handed to the workers ahead of the walk
constexpr size_t kAheadJobs = 32;
constexpr size_t kAheadMostItems = 8192;

// Runs of equal size handed to a worker together, and what it found.
struct Job {
  std::vector<Run> runs;
  std::vector<int> begin;  // catalogue index of each run's first entry
  std::vector<std::vector<ItemOutcome>> out;
  std::vector<std::vector<char>> present;  // with a reference folder: PresentItems of each run
  size_t items = 0;
  bool done = false;
  bool aborted = false;
};

class Finder {
 public:
  Finder(SearchResult& eng, const CompareOptions& compare, SearchObserver& observer,
         CancelFlag& cancel, ContentsCache* cache, const RootSpan* across, FolderHandles& folders)
      : eng_(eng),
        compare_(compare),
        observer_(observer),
        cancel_(cancel),
        cache_(cache),
        across_(across),
        folders_(folders),
        inReference_(eng.ReferenceSearch ? &eng.InReference : nullptr) {}
  // False when cancelled before every run was settled.
  bool Run();

 private:
  void Dispatch();
  bool Wait(Job& job);
  void Progress(int index);
  SearchProgress Comparing(int index);
  // Bytes the walk settles when it passes `run`: what its files may need read.
  int64_t RunBytes(const engine::Run& run) const;
  void Walk(const engine::Run& run, int begin, const std::vector<ItemOutcome>& out);
  void NoteUnreadable(const engine::Run& run, const std::vector<ItemOutcome>& out);
  // With a reference folder: whether the run [i, e) holds both a reference and a root entry,
  // the only runs that need their files looked at (always true without one).
  bool NeedsLook(size_t i, size_t e) const;
  void WalkMissing(const engine::Run& run, const std::vector<ItemOutcome>& out,
                   const std::vector<char>& present);
  void Emit(const engine::Run& run, int begin, const std::vector<ItemOutcome>& out, int anchor,
            const std::vector<int>& members);

  SearchResult& eng_;
  const CompareOptions compare_;
  SearchObserver& observer_;
  CancelFlag& cancel_;
  ProgressPace pace_;
  ContentsCache* cache_;    // null: no cache this search
  const RootSpan* across_;  // "only across folders": the roots a group must span; else null
  FolderHandles& folders_;
  // With a reference folder, the result's InReference (which entries lie under it); else null.
  const std::vector<char>* inReference_;
  size_t next_ = 0;  // first catalogue entry not handed out yet
  size_t ahead_ = 0;
  int rows_ = 0;  // group rows added by this run
  // The comparison's progress: the bytes of every run of two or more entries (cut to
  // "Compare first"), and those of the runs the walk has passed. An upper bound of what is
  // read, since files are read only as far as needed to tell them apart.
  int64_t limit_ = -1;
  int64_t bytesTotal_ = 0;
  int64_t bytesDone_ = 0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  // (seconds since the start, bytes done) at each progress report of the last few seconds.
  std::deque<std::pair<double, int64_t>> paceSamples_;
  std::atomic<bool> abort_{false};

  std::mutex mutex_;
  std::condition_variable doneCv_;
  const Job* awaited_ = nullptr;  // the job the driving thread waits for (guarded)
  std::deque<std::unique_ptr<Job>> jobs_;
  std::vector<std::unique_ptr<ContentClassifier>> classifiers_;
  std::unique_ptr<WorkerPool> pool_;  // destroyed first: no task outlives the jobs
};

bool Finder::Run() {
  const unsigned threads = WorkerPool::IoThreads();
  // Each worker's share of the process's descriptors: an equal part of the budget, so that a
  // low limit slows the comparison down but never makes a file "cannot be compared".
  platform::DescriptorBudget& budget = platform::ProcessDescriptors();
  const size_t share = budget.total() / threads;
  for (unsigned k = 0; k < threads; ++k) {
    classifiers_.push_back(
        std::make_unique<ContentClassifier>(cancel_.Flag(), &abort_, budget, share));
    classifiers_.back()->SetCache(cache_);
  }
  pool_ = std::make_unique<WorkerPool>(threads);

  // One pass over the sizes: the amount of work ahead, told before any of it starts.
  limit_ = compare_.limit;
  const auto& list = eng_.FileRecords;
  for (size_t i = 0, n = list.size(); i < n;) {
    size_t e = i + 1;
    while (e < n && list[e].Size == list[i].Size) ++e;
    if (e - i >= 2 && NeedsLook(i, e)) {
      const int64_t range = ComparedRange(list[i].Size, limit_);
      if (range > 0) bytesTotal_ += range * static_cast<int64_t>(e - i);
    }
    i = e;
  }
  observer_.Progress(Comparing(-1));

  Dispatch();
  bool stop = false;
  while (!jobs_.empty()) {
    Job& job = *jobs_.front();
    if (!Wait(job)) {
      stop = true;
      break;
    }
    for (size_t r = 0; r < job.runs.size(); ++r) {
      if (cancel_.Poll()) {  // tested before each run: a run's comparisons finish as one
        stop = true;
        break;
      }
      const int before = rows_;
      if (inReference_)
        WalkMissing(job.runs[r], job.out[r], job.present[r]);
      else
        Walk(job.runs[r], job.begin[r], job.out[r]);
      // Told once the whole run is settled: a listing of the group then sees every entry of
      // its size as the search left it.
      for (int row = before; row < rows_; ++row)
        observer_.GroupFound(eng_, static_cast<size_t>(row));
      bytesDone_ += RunBytes(job.runs[r]);
      if (pace_.Due()) Progress(job.begin[r]);
    }
    if (stop) break;
    ahead_ -= job.items;
    jobs_.pop_front();
    Dispatch();
  }
  abort_ = true;
  pool_.reset();
  for (const auto& c : classifiers_) {
    eng_.OpenedFileCount += c->FilesOpened();
    eng_.CachedDigestCount += c->DigestsFromCache();
  }
  classifiers_.clear();  // their cache connections first
  // What was learned holds even when the search was cancelled.
  if (cache_) cache_->Close();
  return !stop;
}

// Hands runs of two or more entries to the workers, in catalogue order, while the number of
// entries waiting stays small.
void Finder::Dispatch() {
  const auto& list = eng_.FileRecords;
  const size_t n = list.size();
  // At least two jobs per worker stay queued, so that one long run does not idle the others.
  const size_t minJobs = 2 * static_cast<size_t>(pool_->size());
  // Large runs make large jobs: past kAheadMostItems the workers wait for the walk rather than
  // the copies piling up (a job is always handed out when none is waiting). A job the walk
  // waits for that is larger than that bound is counted apart, with as many entries after it:
  // while one worker settles such a run, the others go on with the runs after it.
  auto waiting = [&] {
    const size_t front = jobs_.empty() ? 0 : jobs_.front()->items;
    if (front <= kAheadMostItems) return ahead_;
    const size_t rest = ahead_ - front;
    return rest > front ? rest - front : size_t{0};
  };
  while (next_ < n && jobs_.size() < kAheadJobs &&
         (jobs_.empty() || waiting() < kAheadItems ||
          (jobs_.size() < minJobs && waiting() < kAheadMostItems))) {
    auto job = std::make_unique<Job>();
    while (next_ < n && job->items < kJobItems) {
      size_t e = next_ + 1;
      while (e < n && list[e].Size == list[next_].Size) ++e;
      if (!NeedsLook(next_, e)) {
        // No reference file of this size: its root entries are missing without a read
        // (entries of unknown size name no file).
        for (size_t k = next_; k < e; ++k)
          if (!(*inReference_)[k] && list[k].Size >= 0) eng_.Missing.push_back(static_cast<int>(k));
      } else if (e - next_ >= 2) {
        engine::Run run;
        run.size = list[next_].Size;
        run.opts = compare_;
        run.items.reserve(e - next_);
        for (size_t k = next_; k < e; ++k) {
          const FileRecord& f = list[k];
          RunItem item;
          item.index = static_cast<int>(k);
          item.name = ContentName(f);
          // A plain file's own folder holds it; a link's target lies anywhere.
          const auto [folder, name] = f.TargetPieces();
          const FolderHandles::Below below =
              name.empty() ? folders_.Find(item.name) : folders_.InFolder(item.name, folder);
          item.folder = below.folder;
          item.belowFolder = below.offset;
          if (f.HasOwnTarget()) {
            std::string path = f.Path();
            if (path != item.name) item.path = std::make_unique<std::string>(std::move(path));
          }
          item.scanId = f.Id;
          item.scanMTime = f.MTime;
          item.scanCTime = f.CTime;
          run.items.push_back(std::move(item));
        }
        job->begin.push_back(static_cast<int>(next_));
        job->runs.push_back(std::move(run));
        job->items += e - next_;
      }
      next_ = e;
    }
    if (job->runs.empty()) break;
    ahead_ += job->items;
    Job* jp = job.get();
    jobs_.push_back(std::move(job));
    pool_->Submit([this, jp](unsigned worker) {
      bool ok = true;
      jp->out.resize(jp->runs.size());
      for (size_t r = 0; r < jp->runs.size() && ok; ++r)
        ok = classifiers_[worker]->Classify(jp->runs[r], jp->out[r]);
      if (ok && inReference_) {
        jp->present.resize(jp->runs.size());
        for (size_t r = 0; r < jp->runs.size(); ++r)
          jp->present[r] = PresentItems(jp->runs[r], jp->out[r], *inReference_, &abort_);
        ok = !abort_.load() && !cancel_.Flag().load();
      }
      bool awaited = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        jp->done = true;
        jp->aborted = !ok;
        awaited = awaited_ == jp;
      }
      // Only the driving thread waits, and only for the job it walks next: woken for any
      // other, it would look and sleep again.
      if (awaited) doneCv_.notify_one();
    });
  }
}

// Waits for a job, telling progress and asking for a cancel every ~20 ms. False on cancel.
bool Finder::Wait(Job& job) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      awaited_ = &job;
      const bool done =
          doneCv_.wait_for(lock, std::chrono::milliseconds(20), [&] { return job.done; });
      awaited_ = nullptr;
      if (done) return !job.aborted;
    }
    if (pace_.Due()) Progress(job.begin.front());
    if (cancel_.Poll()) return false;
  }
}

int64_t Finder::RunBytes(const engine::Run& run) const {
  const int64_t range = ComparedRange(run.size, limit_);
  return range > 0 ? range * static_cast<int64_t>(run.items.size()) : 0;
}

SearchProgress Finder::Comparing(int index) {
  constexpr double kPaceWindow = 5;  // seconds of samples behind the recent pace
  SearchProgress p;
  p.phase = SearchProgress::Phase::kComparing;
  p.files = eng_.TotalEntries;
  p.bytesTotal = bytesTotal_;
  // "Compare first" may be changed while the search runs: the figure never passes the total.
  p.bytesDone = std::min(bytesDone_, bytesTotal_);
  p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  paceSamples_.emplace_back(p.seconds, p.bytesDone);
  while (paceSamples_.size() > 2 && p.seconds - paceSamples_[1].first >= kPaceWindow)
    paceSamples_.pop_front();
  const auto& [t0, b0] = paceSamples_.front();
  if (p.seconds - t0 >= 1 && p.bytesDone > b0)
    p.recentBytesPerSecond = static_cast<double>(p.bytesDone - b0) / (p.seconds - t0);
  p.current = index;
  return p;
}

void Finder::Progress(int index) {
  observer_.Progress(Comparing(index));
  pace_.Done();
}

// The groups of one run: anchors in catalogue order among entries not yet grouped whose own
// path exists; each takes every later ungrouped entry that is equal to it.
void Finder::Walk(const engine::Run& run, int begin, const std::vector<ItemOutcome>& out) {
  const int n = static_cast<int>(out.size());
  for (int k = 0; k < n; ++k)
    eng_.ClassOf[static_cast<size_t>(begin + k)] =
        out[static_cast<size_t>(k)].fresh ? out[static_cast<size_t>(k)].cls : -2;
  NoteUnreadable(run, out);

  const bool sameName = run.opts.sameName;
  // Entries equal by bytes (and, with "Same name", by name) lie together in byBytes; entries
  // that are one file lie together in byId. Equal identity implies equal bytes except where
  // the bytes could not be read, and except across names under "Same name".
  std::vector<int> byBytes, byId;
  bool needId = sameName;
  for (int k = 0; k < n; ++k) {
    const ItemOutcome& o = out[static_cast<size_t>(k)];
    if (o.cls >= 0) byBytes.push_back(k);
    if (o.exists) {
      byId.push_back(k);
      if (o.cls < 0) needId = true;
    }
  }
  // Under "Same name" equal bytes count only between equal names (case folded).
  std::vector<std::string> nameKeys;
  if (sameName) {
    nameKeys.reserve(static_cast<size_t>(n));
    for (const RunItem& item : run.items)
      nameKeys.push_back(platform::ToUpperUtf8(platform::BaseName(item.name)));
  }
  static const std::string kAnyName;
  auto bytesKey = [&](int k) {
    const ItemOutcome& o = out[static_cast<size_t>(k)];
    return std::tie(o.cls, sameName ? nameKeys[static_cast<size_t>(k)] : kAnyName);
  };
  std::stable_sort(byBytes.begin(), byBytes.end(),
                   [&](int a, int b) { return bytesKey(a) < bytesKey(b); });
  auto idKey = [&](int k) {
    const auto& id = out[static_cast<size_t>(k)].id;
    return std::make_pair(id.dev, id.ino);
  };
  if (needId)
    std::stable_sort(byId.begin(), byId.end(), [&](int a, int b) { return idKey(a) < idKey(b); });
  else
    byId.clear();
  std::vector<int> posBytes(static_cast<size_t>(n), -1), posId(static_cast<size_t>(n), -1);
  for (size_t p = 0; p < byBytes.size(); ++p)
    posBytes[static_cast<size_t>(byBytes[p])] = static_cast<int>(p);
  for (size_t p = 0; p < byId.size(); ++p)
    posId[static_cast<size_t>(byId[p])] = static_cast<int>(p);

  std::vector<char> grouped(static_cast<size_t>(n), 0);
  std::vector<int> members;
  for (int a = 0; a < n; ++a) {
    if (grouped[static_cast<size_t>(a)] || !out[static_cast<size_t>(a)].anchorOk) continue;
    members.clear();
    if (int p = posBytes[static_cast<size_t>(a)]; p >= 0) {
      for (size_t q = static_cast<size_t>(p) + 1;
           q < byBytes.size() && bytesKey(byBytes[q]) == bytesKey(a); ++q) {
        int j = byBytes[q];
        if (!grouped[static_cast<size_t>(j)]) {
          grouped[static_cast<size_t>(j)] = 1;
          members.push_back(j);
        }
      }
    }
    if (int p = posId[static_cast<size_t>(a)]; p >= 0) {
      for (size_t q = static_cast<size_t>(p) + 1; q < byId.size() && idKey(byId[q]) == idKey(a);
           ++q) {
        int j = byId[q];
        if (!grouped[static_cast<size_t>(j)]) {
          grouped[static_cast<size_t>(j)] = 1;
          members.push_back(j);
        }
      }
    }
    if (members.empty()) continue;
    grouped[static_cast<size_t>(a)] = 1;
    std::sort(members.begin(), members.end());
    Emit(run, begin, out, a, members);
  }
  for (int k = 0; k < n; ++k)
    if (!out[static_cast<size_t>(k)].fresh && !grouped[static_cast<size_t>(k)])
      eng_.Unsettled.push_back(begin + k);
}

// Files that could not be compared though they had not changed: the result misses them.
void Finder::NoteUnreadable(const engine::Run& run, const std::vector<ItemOutcome>& out) {
  std::unordered_set<std::string_view> reported;
  for (size_t k = 0; k < out.size(); ++k) {
    const int err = out[k].err;
    const std::string& name = run.items[k].name;
    if (err != 0 && reported.insert(name).second)
      eng_.Unreadable.push_back({name, platform::ErrorText(err)});
  }
}

bool Finder::NeedsLook(size_t i, size_t e) const {
  if (!inReference_) return true;
  bool reference = false, root = false;
  for (size_t k = i; k < e && !(reference && root); ++k)
    ((*inReference_)[k] ? reference : root) = true;
  return reference && root;
}

void Finder::WalkMissing(const engine::Run& run, const std::vector<ItemOutcome>& out,
                         const std::vector<char>& present) {
  NoteUnreadable(run, out);
  for (size_t k = 0; k < present.size(); ++k)
    if (!present[k]) eng_.Missing.push_back(run.items[k].index);
}

void Finder::Emit(const engine::Run& run, int begin, const std::vector<ItemOutcome>& out,
                  int anchor, const std::vector<int>& members) {
  // Entries of unknown recorded size count with the size their file has now.
  auto sizeOf = [&](int k) {
    return run.size >= 0 ? run.size : std::max<int64_t>(out[static_cast<size_t>(k)].curSize, 0);
  };
  const int first = begin + anchor;
  if (across_) {
    std::vector<int> entries{first};
    for (int j : members) entries.push_back(begin + j);
    if (!across_->Spans(eng_, entries)) {
      // Left out: no listing may make a group of them again.
      for (int e : entries) eng_.ClassOf[static_cast<size_t>(e)] = -1;
      return;
    }
  }
  const int row = rows_++;
  if (const int64_t limit = run.opts.limit; limit >= 0 && (run.size < 0 || run.size > limit) &&
                                            (eng_.PartialLimit < 0 || limit < eng_.PartialLimit))
    eng_.PartialLimit = limit;  // this group is equal over its first `limit` bytes only
  // Equal to the anchor by digests alone (not one file under two names): a proposal.
  const ItemOutcome& oa = out[static_cast<size_t>(anchor)];
  const bool byDigest = oa.byDigest && std::any_of(members.begin(), members.end(), [&](int j) {
                          const ItemOutcome& oj = out[static_cast<size_t>(j)];
                          return oj.cls == oa.cls && !(oj.id == oa.id);
                        });
  eng_.GroupByDigest.push_back(byDigest ? 1 : 0);
  if (byDigest) ++eng_.DigestGroupCount;
  ++eng_.GroupsRecorded;
  ++eng_.FilesInGroups;
  eng_.FirstFilesBytes += sizeOf(anchor);
  eng_.GroupOf[static_cast<size_t>(first)] = row;
  eng_.GroupStart.push_back(static_cast<int>(eng_.GroupEntries.size()));
  eng_.GroupEntries.push_back(first);
  for (int j : members) {
    ++eng_.FilesInGroups;
    eng_.FurtherFilesBytes += sizeOf(j);
    eng_.GroupOf[static_cast<size_t>(begin + j)] = row;
    eng_.GroupEntries.push_back(begin + j);
  }
  eng_.ReclaimableBytes +=
      GroupReclaimable(eng_, eng_.EntriesOfGroup(static_cast<size_t>(row)), sizeOf(anchor));
}

}  // namespace

bool FindGroups(SearchResult& eng, const SearchOptions& opts, SearchObserver& observer,
                CancelFlag* cancel) {
  CancelFlag own(observer);
  CancelFlag& stop = cancel ? *cancel : own;
  eng.ClearGroupRecords();
  eng.GroupsRecorded = eng.FilesInGroups = 0;
  eng.FirstFilesBytes = eng.FurtherFilesBytes = eng.ReclaimableBytes = 0;
  eng.OpenedFileCount = eng.CachedDigestCount = 0;

  // A cache that cannot be used leaves the search to read every file, and says nothing.
  std::unique_ptr<ContentsCache> cache;
  if (opts.UseCache) cache = ContentsCache::Open(ContentsCache::DefaultPath());
  // The cache's entries of the files compared, in one pass before the comparison, and before
  // the group records below are made: the pass's own lists are gone by then, so the two are
  // never in memory at once.
  if (cache) ReadCacheAhead(eng, *cache, stop);
  eng.GroupOf.assign(eng.FileRecords.size(), -1);
  eng.ClassOf.assign(eng.FileRecords.size(), -2);
  std::unique_ptr<RootSpan> across;
  CompareOptions compare = ReadCompareOptions(opts);
  if (!opts.Reference.empty()) {
    MarkReference(eng, opts.Reference);
    compare.limit = -1;  // a copy is a copy to its last byte
  } else if (opts.AcrossRoots) {
    across = std::make_unique<RootSpan>(opts.Roots);
  }
  std::vector<std::string> searched = opts.Roots;
  if (!opts.Reference.empty()) searched.push_back(opts.Reference);
  FolderHandles folders(searched);
  Finder finder(eng, compare, observer, stop, cache.get(), across.get(), folders);
  const bool done = finder.Run();
  if (eng.ReferenceSearch) FinishMissing(eng);
  return done;
}

}  // namespace tspot::engine
