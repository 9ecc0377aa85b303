/*
 * Opens regular files for reading and reads blocks of them at given offsets. The path variants all
 * end in OpenForReadingAt, which opens first and checks the type on the descriptor, so the check
 * and the later reads concern the same file. Failures come back as error codes, which
 * ChangedSinceScan sorts into changed files and unreadable ones.
 */
#include "engine/FileReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/DescriptorBudget.h"

namespace tspot::engine {

Fd OpenForReading(const std::string& path, struct stat& st, int* err) {
  return OpenForReadingAt(AT_FDCWD, path.c_str(), st, err);
}

Fd OpenForReadingAt(int folder, const char* name, struct stat& st, int* err) {
  int dummy;
  int& e = err ? *err : dummy;
  e = 0;
  if (!*name) {
    e = ENOENT;
    return Fd();
  }
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = ::openat(folder, name, kFlags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = ::openat(folder, name, kFlags);  // not the file's owner
  Fd f(fd);
  if (!f.ok()) {
    e = errno;
    return f;
  }
  if (::fstat(f.get(), &st) != 0) {
    // errno is saved before the reset, as closing may change it.
    e = errno;
    f.reset();
  } else if (!S_ISREG(st.st_mode)) {
    e = kNotRegular;
    f.reset();
  }
  return f;
}

bool ChangedSinceScan(int err) {
  // 0 counts as changed too: no call failed, as when a file that shrank gives a short read.
  return err == kNotRegular || err == ENOENT || err == ENOTDIR || err == ELOOP || err == 0;
}

Fd OpenForReadingWaiting(const std::string& path, struct stat& st, int* err,
                         const std::atomic<bool>* stop) {
  int e = 0;
  for (;;) {
    Fd f = OpenForReading(path, st, &e);
    if (f.ok() || !platform::OutOfDescriptors(e)) {
      if (err) *err = e;
      return f;
    }
    // Looked at only after an open failed for want of descriptors: one that succeeds is returned
    // even when stop is set.
    if (stop && stop->load(std::memory_order_relaxed)) {
      if (err) *err = ECANCELED;
      return f;
    }
    platform::ProcessDescriptors().WaitForRelease(std::chrono::milliseconds(10));
  }
}

int64_t ReadAt(int fd, char* buf, size_t n, int64_t offset) {
  size_t done = 0;
  // One retry for the whole call, not one per piece; interruptions do not use it up.
  bool retried = false;
  while (done < n) {
    ssize_t r =
        ::pread(fd, buf + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (r < 0) {
      if (errno == EINTR) continue;
      // A failing read is tried once more: a USB stick, a card reader or a network share may
      // fail once and then answer. A second failure is the file's.
      if (!retried && errno != EBADF && errno != EISDIR && errno != EINVAL) {
        retried = true;
        continue;
      }
      return -1;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(done);
}

void AdviseSequential(int fd) {
  (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

}  // namespace tspot::engine
