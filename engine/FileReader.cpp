#include "engine/FileReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tspot::engine {

Fd OpenForReading(const std::string& path, struct stat& st) {
  if (path.empty()) return Fd();
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = ::open(path.c_str(), kFlags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), kFlags);  // not the file's owner
  Fd f(fd);
  if (!f.ok()) return f;
  if (::fstat(f.get(), &st) != 0 || !S_ISREG(st.st_mode)) f.reset();
  return f;
}

int64_t ReadAt(int fd, char* buf, size_t n, int64_t offset) {
  size_t done = 0;
  while (done < n) {
    ssize_t r =
        ::pread(fd, buf + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (r < 0) {
      if (errno == EINTR) continue;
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
