#include "actions/StepLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "actions/LinkNames.h"
#include "engine/IsEqual.h"
#include "platform/FileSystem.h"

namespace tspot::actions {

namespace {

struct Held {
  int fd;
  platform::FileId id;
};

// The name whose file a step relies on: a real file's own name (its Target may be another
// hard-linked name, gone since), or the file a link leads to.
std::string LockedName(const engine::FileRecord& f) {
  return IsTrueFile(f.Kind()) ? f.Path() : engine::ContentName(f);
}

// Opens the regular file at `name` for the lock; -1 when there is none to hold. O_NONBLOCK:
// a fifo put in the file's place must not stall the open.
int OpenForLock(const std::string& name, platform::FileId& id) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  id = platform::IdOf(st);
  return fd;
}

}  // namespace

StepLock::StepLock(const engine::FileRecord* a, const engine::FileRecord* b) {
  std::vector<Held> held;
  for (const engine::FileRecord* f : {a, b}) {
    if (!f) continue;
    platform::FileId id;
    const int fd = OpenForLock(LockedName(*f), id);
    if (fd < 0) continue;
    const bool again =
        std::any_of(held.begin(), held.end(), [&](const Held& h) { return h.id == id; });
    if (again) {
      ::close(fd);  // a second flock on one file from this process would wait for the first
      continue;
    }
    held.push_back({fd, id});
  }
  std::sort(held.begin(), held.end(), [](const Held& x, const Held& y) {
    return std::pair(x.id.dev, x.id.ino) < std::pair(y.id.dev, y.id.ino);
  });
  for (const Held& h : held) {
    // Waits for the other holder. A signal only restarts the wait; a volume that takes no
    // locks (ENOLCK, EOPNOTSUPP, EBADF on some network file systems) leaves the file unheld.
    while (::flock(h.fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    fds_.push_back(h.fd);
  }
}

StepLock::~StepLock() {
  // Closing the last descriptor of the open file releases its lock.
  for (int fd : fds_) ::close(fd);
}

}  // namespace tspot::actions
