#pragma once
// Reading file contents for the comparison: opening without touching the access time where
// permitted, reads that loop over short reads, and an owning descriptor.

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/UniqueFd.h"

namespace tspot::engine {

// An open descriptor, closed when the object goes.
using Fd = platform::UniqueFd;

// Opens `path` read-only (O_NOATIME when the file's owner allows it, else without; O_NONBLOCK so
// that a FIFO put in a file's place never blocks) and checks that it is a regular file. `st`
// receives the fstat result. An invalid Fd when it cannot be opened or is not a regular file;
// `err`, when given, then receives the errno of the failure, or kNotRegular.
Fd OpenForReading(const std::string& path, struct stat& st, int* err = nullptr);
// The same for `name` relative to the folder open as `folder` (AT_FDCWD: the working folder).
Fd OpenForReadingAt(int folder, const char* name, struct stat& st, int* err = nullptr);

// The `err` of OpenForReading for a name that opened but is not a regular file (now).
constexpr int kNotRegular = -1;

// True when the failure `err` of OpenForReading or ReadAt means the file is no longer what the
// scan saw (gone, or something else in its place); false for a file that is there but cannot
// be read (no permission, an I/O error), which a search reports.
bool ChangedSinceScan(int err);

// OpenForReading that waits while the process is out of descriptors (EMFILE, ENFILE) instead
// of failing: every wait lasts until a thread gives descriptor slots back to the process's
// budget, or 10 ms. Gives up, with `err` = ECANCELED, when `stop` is set.
Fd OpenForReadingWaiting(const std::string& path, struct stat& st, int* err,
                         const std::atomic<bool>* stop);

// Reads up to `n` bytes at `offset`, looping over short reads and interruptions. A read that
// fails is tried once more before the failure counts. Returns the count read (less than `n`
// only at the end of the file), or -1 on a read error (errno set).
int64_t ReadAt(int fd, char* buf, size_t n, int64_t offset);

// Tells the kernel that the file will be read from start to end (larger read-ahead).
void AdviseSequential(int fd);

}  // namespace tspot::engine
