#include "engine/Scanner.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/FolderExclusion.h"
#include "engine/Mask.h"
#include "engine/WorkerPool.h"
#include "platform/CaseFold.h"
#include "platform/ErrorText.h"
#include "platform/Shortcut.h"

namespace tspot::engine {

using platform::FileId;

std::string ResolveShortcutTarget(const std::string& path) {
  return platform::ShortcutTarget(path);
}

std::string ResolveSymlinkTarget(const std::string& path) {
  return platform::RealPath(path);
}

int64_t FileSizeOf(const std::string& name, struct stat* out, bool hiddenToo) {
  if (name.empty() || (!hiddenToo && platform::IsHiddenName(platform::BaseName(name)))) return -1;
  auto st = platform::Stat(name);
  if (!st || !S_ISREG(st->st_mode)) return -1;
  if (out) *out = *st;
  return static_cast<int64_t>(st->st_size);
}

bool IsHardLink(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_nlink > 1;
}

namespace {

bool IsLnkExtension(std::string_view name) {
  auto ext = platform::Extension(name);
  if (ext.size() != 4) return false;
  return platform::EqualsIgnoreCase(ext, ".lnk");
}

// What the listing says of one entry, with at most one fstatat.
struct Listed {
  bool isFile = false;  // a regular file or a symbolic link to anything but a directory
  bool isDir = false;   // a directory (never a link to one: those are not entered)
  bool isLink = false;
  struct stat st {};  // lstat result (valid when stated)
  bool stated = false;
};

Listed Classify(int dirFd, const platform::DirEntry& e, bool needStat) {
  Listed l;
  auto lstatIt = [&] {
    l.stated = ::fstatat(dirFd, std::string(e.name).c_str(), &l.st, AT_SYMLINK_NOFOLLOW) == 0;
    return l.stated;
  };
  unsigned char type = e.type;
  if (type == DT_UNKNOWN || type == DT_DIR || (type == DT_REG && needStat)) {
    if (!lstatIt()) return l;  // vanished between listing and stat
    type = S_ISREG(l.st.st_mode)   ? DT_REG
           : S_ISDIR(l.st.st_mode) ? DT_DIR
           : S_ISLNK(l.st.st_mode) ? DT_LNK
                                   : DT_UNKNOWN;
  }
  switch (type) {
    case DT_REG:
      l.isFile = true;
      break;
    case DT_DIR:
      l.isDir = true;
      break;
    case DT_LNK: {
      l.isLink = true;
      if (!l.stated) lstatIt();
      struct stat target;
      // A link to a folder is neither catalogued nor entered; a link to a file, or a dangling
      // one, is a file.
      l.isFile = !(::fstatat(dirFd, std::string(e.name).c_str(), &target, 0) == 0 &&
                   S_ISDIR(target.st_mode));
      break;
    }
    default:
      break;  // devices, sockets, FIFOs: never catalogued, never opened
  }
  return l;
}

std::string WithoutSlash(const std::string& dir) {
  return dir.size() > 1 && dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir;
}

// A folder waiting to be listed, with the identity its parent's listing saw.
struct Pending {
  std::string dir;
  FileId id;
  dev_t parentDev = 0;
};

// The options of one walk, handed to the listing threads.
struct WalkOptions {
  std::string mask;
  bool everyName = true;
  bool doNotCheck = false;
  bool ignoreLinks = false;
  bool includeEmpty = false;
  bool subdirectories = true;  // subfolders are entered (and so may be listed ahead)
  bool includeHidden = false;
  int64_t minSize = -1, maxSize = -1;  // -1: no bound
  FolderExclusion excluded;

  // Whether a file of `size` bytes is catalogued (an unknown size, -1, is).
  bool SizeWanted(int64_t size) const {
    if (size == 0) return includeEmpty;
    return size < 0 || ((minSize < 0 || size >= minSize) && (maxSize < 0 || size <= maxSize));
  }
};

// What listing one folder found, kept apart until the driving thread merges it into the
// catalogue in the order of a one-thread walk.
struct FolderResult {
  // Why the folder could not be opened or looked at: told whether or not it was listed before.
  std::vector<SearchResult::PathProblem> openProblems;
  bool reached = false;  // opened, and still the folder its parent listed
  FileId id;             // its identity, when reached
  MountRules::Verdict verdict = MountRules::Verdict::kEnter;
  std::string overlayNote;  // a root seen through an overlay view: why it is not searched
  // The files found, in listing order, without their names: those are in `text`, and the
  // merge copies them into the catalogue's store.
  struct Found {
    FileRecord rec;
    uint32_t name = 0, nameLen = 0;      // the name in `text`
    uint32_t target = 0, targetLen = 0;  // the Target in `text`, when hasTarget
    bool hasTarget = false;
  };
  std::vector<Found> files;
  std::string text;
  // A large folder's files past the first ones, after `files`: each part as one thread looked
  // at it, with its own text (their subfolders are in `subdirs`). Kept apart, never copied.
  std::vector<FolderResult> parts;
  std::vector<Pending> subdirs;  // in listing order, not yet checked against visited folders
  std::vector<SearchResult::PathProblem> problems;  // the listing stopped part way

  size_t FileCount() const {
    size_t n = files.size();
    for (const FolderResult& part : parts) n += part.files.size();
    return n;
  }
};

// Lists one entry of the folder `dir` (open as `dirFd`, on device `dirDev`) into `r`: a
// subfolder into r.subdirs, a file to be catalogued into r.files and r.text.
void ListEntry(const WalkOptions& o, const std::string& dir, int dirFd, dev_t dirDev,
               const platform::DirEntry& e, FolderResult& r) {
  if (!o.includeHidden && platform::IsHiddenName(e.name)) return;
  // Files are tested against the mask before any stat, so names the mask rejects cost
  // nothing.
  if (e.type != DT_UNKNOWN && e.type != DT_REG && e.type != DT_LNK && e.type != DT_DIR) return;
  if (e.type != DT_UNKNOWN && e.type != DT_DIR && !o.everyName && MaskMatches(e.name, o.mask) == 0)
    return;

  Listed l = Classify(dirFd, e, true);
  if (l.isDir) {
    if (!o.excluded.empty() && o.excluded.Excludes(dir, e.name)) return;
    r.subdirs.push_back({dir + std::string(e.name) + "/", platform::IdOf(l.st), dirDev});
    return;
  }
  if (!l.isFile || !l.stated) return;
  if (e.type == DT_UNKNOWN && !o.everyName && MaskMatches(e.name, o.mask) == 0) return;
  // With links not examined a symbolic link is no file whose contents could be compared.
  if (l.isLink && o.doNotCheck) return;

  FolderResult::Found found;
  FileRecord& info = found.rec;
  std::string target;
  if (!o.doNotCheck) {
    // Only a shortcut or a link needs its path now, to be resolved.
    if (IsLnkExtension(e.name)) {
      info.SetKind(kShortcut);
      target = ResolveShortcutTarget(dir + std::string(e.name));
      found.hasTarget = true;
    } else if (l.isLink) {
      info.SetKind(kSymlink);
      target = ResolveSymlinkTarget(dir + std::string(e.name));
      found.hasTarget = true;
    } else if (IsHardLink(l.st)) {
      info.SetKind(kHardLink);  // Target is settled once every name has been seen
    }
  }
  if (found.hasTarget) {
    struct stat tst;
    info.Size = FileSizeOf(target, &tst, o.includeHidden);
    if (info.Size >= 0) {
      info.Id = platform::IdOf(tst);
      info.MTime = platform::MTimeNs(tst);
      info.CTime = platform::CTimeNs(tst);
    }
    // A target that is the entry's own path is no Target of its own.
    if (target.size() == dir.size() + e.name.size() && target.starts_with(dir) &&
        target.ends_with(e.name))
      found.hasTarget = false;
  } else {
    info.Size = static_cast<int64_t>(l.st.st_size);
    info.Id = platform::IdOf(l.st);
    info.MTime = platform::MTimeNs(l.st);
    info.CTime = platform::CTimeNs(l.st);
  }
  bool keep = !(o.ignoreLinks && info.Kind() != kPlain);
  if (keep && !o.SizeWanted(info.Size)) keep = false;
  if (keep) {
    found.name = static_cast<uint32_t>(r.text.size());
    found.nameLen = static_cast<uint32_t>(e.name.size());
    r.text += e.name;
    if (found.hasTarget) {
      found.target = static_cast<uint32_t>(r.text.size());
      found.targetLen = static_cast<uint32_t>(target.size());
      r.text += target;
    }
    r.files.push_back(std::move(found));
  }
}

// Runs work(0) ... work(n - 1), on the calling thread and on any listing thread that is free,
// and returns when every call has returned.
using Spread = std::function<void(size_t n, const std::function<void(size_t)>& work)>;

// Lists one folder into `r`. Runs on a listing thread: it touches no engine state but the
// cancel flag, and the mount rules only under `mountsLock`. The entries of a large folder past
// the first kListedAlone are looked at in parts by `spread`: a folder of 100,000 files is not
// listed by one thread while the others wait. The parts stay in listing order (r.parts).
void ListFolder(const WalkOptions& o, MountRules& mounts, std::mutex& mountsLock,
                const std::atomic<bool>& cancel, const Pending& p, bool isRoot,
                const Spread& spread, FolderResult& r) {
  constexpr size_t kListedAlone = 1024;
  constexpr size_t kPart = 512;
  // A root is followed when it is a link; a subfolder must still be the folder its parent
  // listed, not a link put in its place since.
  platform::DirReader reader =
      isRoot ? platform::DirReader(p.dir) : platform::DirReader(AT_FDCWD, p.dir.c_str(), true);
  if (!reader.ok()) {
    const int err = reader.error();
    if (isRoot || (err != ENOENT && err != ENOTDIR && err != ELOOP))
      r.openProblems.push_back({WithoutSlash(p.dir), platform::ErrorText(err)});
    return;
  }
  struct stat dirSt;
  if (::fstat(reader.fd(), &dirSt) != 0) {
    r.openProblems.push_back({WithoutSlash(p.dir), platform::ErrorText(errno)});
    return;
  }
  if (!isRoot && platform::IdOf(dirSt) != p.id) return;  // replaced since it was listed
  r.reached = true;
  r.id = platform::IdOf(dirSt);
  {
    std::lock_guard<std::mutex> lock(mountsLock);
    r.verdict = mounts.Check(reader.fd(), dirSt, p.parentDev, isRoot);
    if (r.verdict == MountRules::Verdict::kOverlayView && isRoot)
      // Inside the walk the view is passed over quietly: its files are searched under their
      // own names in the layer folders. A root named in it cannot be searched that way.
      r.overlayNote = "not searched: seen through the overlay mounted at " +
                      mounts.MountPointOf(dirSt.st_dev) + ", whose layer folder is searched too";
  }
  if (r.verdict != MountRules::Verdict::kEnter) return;

  // Entries past the first kListedAlone are only copied here, and looked at below.
  struct Later {
    uint32_t name, nameLen;
    ino_t ino;
    unsigned char type;
  };
  std::vector<Later> later;
  std::string laterText;
  size_t alone = 0;
  reader.forEach([&](const platform::DirEntry& e) {
    if (alone < kListedAlone) {
      ++alone;
      ListEntry(o, p.dir, reader.fd(), dirSt.st_dev, e, r);
      return !cancel.load(std::memory_order_relaxed);
    }
    later.push_back({static_cast<uint32_t>(laterText.size()), static_cast<uint32_t>(e.name.size()),
                     e.ino, e.type});
    laterText += e.name;
    return !cancel.load(std::memory_order_relaxed);
  });
  if (!later.empty()) {
    std::vector<FolderResult> parts((later.size() + kPart - 1) / kPart);
    spread(parts.size(), [&](size_t k) {
      const size_t end = std::min(later.size(), (k + 1) * kPart);
      for (size_t i = k * kPart; i < end; ++i) {
        const Later& l = later[i];
        const platform::DirEntry e{std::string_view(laterText).substr(l.name, l.nameLen), l.ino,
                                   l.type};
        ListEntry(o, p.dir, reader.fd(), dirSt.st_dev, e, parts[k]);
        if (cancel.load(std::memory_order_relaxed)) return;
      }
    });
    later = {};
    laterText = {};
    for (FolderResult& part : parts)
      for (Pending& d : part.subdirs) r.subdirs.push_back(std::move(d));
    r.parts = std::move(parts);
  }
  if (reader.error() != 0)
    r.problems.push_back({WithoutSlash(p.dir), platform::ErrorText(reader.error())});
}

// Lists folders on a few threads ahead of the walk. A thread that lists a folder queues its
// subfolders at once, so the threads never wait for the driving thread's merge while folders
// remain unlisted. They take the newest job first: the walk's own depth-first order, so the
// driving thread mostly finds its next folder listed already.
//
// A folder is listed ahead once per identity (`claimed_`): a loop, a bind mount or a second
// way to one folder is not listed again ahead of the walk; the merge decides, as in a
// one-thread walk, whether it is entered, and lists it then if it must. The files listed and
// not yet merged are bounded (kAheadFiles); past that, subfolders wait for the merge to queue
// them.
class FolderListers {
 public:
  struct Job {
    Pending p;
    bool isRoot = false;
    // Listed: set under the listers' mutex, after everything else of the job; read without it
    // by the driving thread first (release/acquire), so a job listed ahead costs no lock.
    std::atomic<bool> done{false};
    FolderResult result;
    // The job queued ahead for each of result.subdirs, or null (guarded: set before `done`).
    std::vector<std::shared_ptr<Job>> children;
    // Files of this listing counted as listed ahead of the merge, until the job goes (merged,
    // or dropped unmerged: a folder the walk entered by another way, a cancelled walk).
    std::atomic<size_t>* ahead = nullptr;
    size_t counted = 0;
    Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job() {
      if (ahead) ahead->fetch_sub(counted, std::memory_order_relaxed);
    }
  };

  // `visited`: folders the search has entered already (from earlier roots): never listed ahead.
  FolderListers(const WalkOptions& o, MountRules& mounts, const std::atomic<bool>& cancel,
                const std::unordered_set<FileId, platform::FileIdHash>& visited)
      : o_(o), mounts_(mounts), cancel_(cancel), claimed_(visited) {
    const unsigned n = WorkerPool::IoThreads();
    for (unsigned k = 0; k < n; ++k) threads_.emplace_back([this] { Loop(); });
  }
  ~FolderListers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  FolderListers(const FolderListers&) = delete;
  FolderListers& operator=(const FolderListers&) = delete;

  // Queues one job (a root, or a folder the merge needs that was not listed ahead).
  void Add(std::shared_ptr<Job> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

  // Waits up to `ms` for the job; true when it is done.
  bool Wait(Job& job, int ms) {
    if (job.done.load(std::memory_order_acquire)) return true;
    std::unique_lock<std::mutex> lock(mutex_);
    awaited_ = &job;
    const bool done = done_.wait_for(lock, std::chrono::milliseconds(ms),
                                     [&] { return job.done.load(std::memory_order_acquire); });
    awaited_ = nullptr;
    return done;
  }

 private:
  static constexpr size_t kAheadFiles = 65536;

  // Parts of one large folder's listing, handed out one at a time (guarded by mutex_). It lives
  // on the stack of the thread listing the folder, which waits until every part is `finished`.
  struct Shared {
    const std::function<void(size_t)>* work;
    size_t count;
    size_t next = 0, finished = 0;
    std::condition_variable allFinished;
  };

  // Takes the next part of `s` (under `lock`), runs it without the lock, and counts it done.
  // False when no part was left.
  bool RunPart(Shared& s, std::unique_lock<std::mutex>& lock) {
    if (s.next == s.count) return false;
    const size_t k = s.next++;
    if (s.next == s.count) shared_.erase(std::find(shared_.begin(), shared_.end(), &s));
    lock.unlock();
    (*s.work)(k);
    lock.lock();
    // Told under the lock: the owner cannot see the count complete, return and destroy `s`
    // before this thread is done with it.
    if (++s.finished == s.count) s.allFinished.notify_all();
    return true;
  }

  void SpreadWork(size_t count, const std::function<void(size_t)>& work) {
    if (count == 0) return;
    Shared s{&work, count};
    std::unique_lock<std::mutex> lock(mutex_);
    shared_.push_back(&s);
    lock.unlock();
    wake_.notify_all();
    lock.lock();
    while (RunPart(s, lock)) {
    }
    s.allFinished.wait(lock, [&] { return s.finished == s.count; });
  }

  void Loop() {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty() || !shared_.empty(); });
        if (stopping_) return;
        // A part of a large folder first: a listing thread waits for it.
        if (!shared_.empty()) {
          RunPart(*shared_.front(), lock);
          continue;
        }
        job = std::move(queue_.back());
        queue_.pop_back();
      }
      FolderResult& r = job->result;
      ListFolder(
          o_, mounts_, mountsLock_, cancel_, job->p, job->isRoot,
          [this](size_t n, const std::function<void(size_t)>& work) { SpreadWork(n, work); }, r);
      job->ahead = &ahead_;
      job->counted = r.FileCount();
      const bool more =
          ahead_.fetch_add(job->counted, std::memory_order_relaxed) + job->counted <= kAheadFiles;
      size_t queued = 0;
      bool awaitedDone = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (r.reached) claimed_.insert(r.id);
        if (o_.subdirectories && more && !cancel_.load(std::memory_order_relaxed)) {
          job->children.resize(r.subdirs.size());
          // The first subfolder last: it is taken first.
          for (size_t k = r.subdirs.size(); k-- > 0;) {
            if (!claimed_.insert(r.subdirs[k].id).second) continue;
            auto child = std::make_shared<Job>();
            child->p = r.subdirs[k];
            job->children[k] = child;
            queue_.push_back(std::move(child));
            ++queued;
          }
        }
        job->done.store(true, std::memory_order_release);
        awaitedDone = awaited_ == job.get();
      }
      // Only the driving thread waits, and only for the job it merges next: woken for any
      // other, it would look and sleep again, thousands of times a search.
      if (awaitedDone) done_.notify_one();
      if (queued > 1)
        wake_.notify_all();
      else if (queued == 1)
        wake_.notify_one();
    }
  }

  const WalkOptions& o_;
  MountRules& mounts_;
  std::mutex mountsLock_;
  const std::atomic<bool>& cancel_;
  std::atomic<size_t> ahead_{0};  // files listed and not yet merged
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const Job* awaited_ = nullptr;  // the job the driving thread waits for (guarded)
  std::vector<std::shared_ptr<Job>> queue_;
  std::vector<Shared*> shared_;  // large folders with parts not yet handed out
  std::unordered_set<FileId, platform::FileIdHash> claimed_;  // folders listed or queued ahead
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

void FindFiles(ScanState& s, const std::string& root) {
  SearchResult& eng = s.eng;
  WalkOptions o;
  o.mask = s.opts.MaskPatterns;
  if (o.mask.empty()) o.mask = "*.*";
  o.everyName = o.mask == "*.*" || o.mask == "*";
  o.doNotCheck = s.opts.LeaveLinksUnexamined;
  o.ignoreLinks = s.opts.IgnoreLinks;
  o.includeEmpty = s.opts.IncludeEmpty;
  o.subdirectories = s.opts.SubDirectories;
  o.includeHidden = s.opts.IncludeHidden;
  o.minSize = s.opts.MinSize;
  o.maxSize = s.opts.MaxSize;
  o.excluded = FolderExclusion(s.opts.ExcludeFolders);
  using Job = FolderListers::Job;

  // Folders still to merge, the next one last: popping gives the depth-first order of a
  // recursion (a folder's files, then each subfolder's whole tree in listing order). The
  // listing threads work on the same jobs ahead of the merge; no folder stays open between.
  // Declared first, so that every job (which counts its files against the listers) goes first.
  FolderListers listers(o, s.mounts, s.cancel.Flag(), s.visitedDirs);
  std::vector<std::shared_ptr<Job>> stack{std::make_shared<Job>()};
  stack.back()->p = {root, {}, 0};
  stack.back()->isRoot = true;
  listers.Add(stack.back());
  while (!stack.empty()) {
    std::shared_ptr<Job> job = std::move(stack.back());
    stack.pop_back();
    if (s.cancel.Poll()) return;
    s.observer.Folder(job->p.dir);
    if (s.cancel.Poll()) return;
    while (!listers.Wait(*job, 20)) {
      if (s.pace.Due()) {
        s.observer.Progress(s.Progress());
        s.pace.Done();
      }
      if (s.cancel.Poll()) return;
    }

    // Merged as a one-thread walk would have met it: problems of opening first; a folder
    // listed before in this search (a loop, a link, an overlapping root) adds nothing more.
    FolderResult& r = job->result;
    for (auto& problem : r.openProblems) eng.Unreadable.push_back(std::move(problem));
    if (!r.reached || !s.visitedDirs.insert(r.id).second) continue;
    if (!r.overlayNote.empty()) eng.Unreadable.push_back({WithoutSlash(job->p.dir), r.overlayNote});
    if (r.verdict != MountRules::Verdict::kEnter) continue;
    const size_t count = r.FileCount();
    if (count > 0) {
      const std::string* folder = eng.FileRecords.AddFolder(job->p.dir);
      auto add = [&](FolderResult& from) {
        const std::string_view text = from.text;
        for (auto& f : from.files)
          eng.FileRecords.Add(std::move(f.rec), folder, text.substr(f.name, f.nameLen), f.hasTarget,
                              text.substr(f.target, f.targetLen));
      };
      add(r);
      for (FolderResult& part : r.parts) add(part);
    }
    eng.TotalEntries += static_cast<int>(count);
    for (auto& problem : r.problems) eng.Unreadable.push_back(std::move(problem));
    if (s.pace.Due()) {
      s.observer.Progress(s.Progress());
      s.pace.Done();
    }

    if (s.cancel.Poll()) return;
    if (!o.subdirectories) continue;
    // Subfolders listed ahead come with their jobs; the others are queued now.
    for (size_t k = r.subdirs.size(); k-- > 0;) {
      if (s.visitedDirs.count(r.subdirs[k].id)) continue;
      std::shared_ptr<Job> child = k < job->children.size() ? job->children[k] : nullptr;
      if (!child) {
        child = std::make_shared<Job>();
        child->p = std::move(r.subdirs[k]);
        listers.Add(child);
      }
      stack.push_back(std::move(child));
    }
    job.reset();  // its files are in the catalogue; free the rest now
  }
}

void ResolveHardLinkTargets(SearchResult& eng) {
  std::unordered_map<FileId, std::vector<size_t>, platform::FileIdHash> names;
  for (size_t i = 0; i < eng.FileRecords.size(); ++i)
    if (eng.FileRecords[i].Kind() == kHardLink) names[eng.FileRecords[i].Id].push_back(i);
  for (auto& [id, idx] : names) {
    for (size_t i : idx) {
      size_t other = idx.front() != i ? idx.front() : (idx.size() > 1 ? idx[1] : i);
      eng.FileRecords.SetTarget(i, eng.FileRecords[other].Path());
    }
  }
}

}  // namespace tspot::engine
