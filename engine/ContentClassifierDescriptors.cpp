// The comparison's share of descriptors: files opened within it, the file kept open longest
// closed to make room, and files closed that way opened again (see ContentClassifier's class
// comment).

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "engine/ClassifierParts.h"
#include "engine/ContentClassifier.h"
#include "engine/FileReader.h"

namespace tspot::engine {

// Opens a name by giving up idle files first: older ones are closed until the run is below its
// share, and if the process still runs out, one more goes before each retry. With nothing left to
// close, a caller that may defer gets the error back; others wait in 10 ms steps until cancelled.
// The new descriptor counts in open_ only once Adopt takes it.
Fd ContentClassifier::OpenFile(const RunItem& item, struct stat& st, int& err, bool mayDefer) {
  for (;;) {
    while (open_ >= lease_.count() && CloseOldest()) {
    }
    Fd fd = OpenForReadingAt(item.folder, item.OpenName(), st, &err);
    if (fd.ok() || !platform::OutOfDescriptors(err)) return fd;
    if (CloseOldest()) continue;
    if (mayDefer) return fd;
    if (Cancelled()) {
      err = ECANCELED;
      return fd;
    }
    budget_.WaitForRelease(std::chrono::milliseconds(10));
  }
}

bool ContentClassifier::CloseOldest() {
  while (!openOrder_.empty()) {
    auto it = std::find_if(openOrder_.begin(), openOrder_.end(), [&](int fi) {
      const UFile& f = files_[static_cast<size_t>(fi)];
      return !f.fd.ok() || !f.pinned;
    });
    // Only files being read in step are left, so the caller has to defer or wait.
    if (it == openOrder_.end()) return false;
    UFile& f = files_[static_cast<size_t>(*it)];
    openOrder_.erase(it);
    if (f.fd.ok()) {
      Drop(f);
      return true;
    }
  }
  return false;
}

void ContentClassifier::Adopt(UFile& f, Fd fd) {
  Drop(f);
  f.fd = std::move(fd);
  if (!f.fd.ok()) return;
  if (!f.everOpened) ++opened_;
  f.everOpened = true;
  ++open_;
  openOrder_.push_back(static_cast<int>(&f - files_.data()));
}

// The entry in openOrder_ stays behind; CloseOldest discards it when it finds the file closed.
void ContentClassifier::Drop(UFile& f) {
  if (!f.fd.ok()) return;
  f.fd.reset();
  --open_;
}

// A range of -1 takes the file out of every later stage; the first real error is kept, while
// changes and cancellation leave err alone.
void ContentClassifier::Fail(UFile& f, int err) {
  f.range = -1;
  if (!ChangedSinceScan(err) && err != ECANCELED && f.err == 0) f.err = err;
  Drop(f);
}

bool ContentClassifier::ReadExactly(UFile& f, char* dst, size_t len, int64_t off) {
  const int64_t r = ReadAt(f.fd.get(), dst, len, off);
  if (r == static_cast<int64_t>(len)) return true;
  Fail(f, r < 0 ? errno : 0);  // a short read: the file ended early, so it changed
  return false;
}

bool ContentClassifier::EnsureOpen(UFile& f, bool mayDefer) {
  if (f.fd.ok()) return true;
  struct stat st;
  int err = 0;
  Fd fd = OpenFile(run_->items[static_cast<size_t>(f.firstItem)], st, err, mayDefer);
  if (!fd.ok()) {
    // A deferred file keeps its range, which is how LockstepOpen tells it from a failed one.
    if (!(mayDefer && platform::OutOfDescriptors(err))) Fail(f, err);
    return false;
  }
  if (platform::IdOf(st) != f.id) {
    Fail(f, 0);
    return false;
  }
  Adopt(f, std::move(fd));
  return true;
}

}  // namespace tspot::engine
