/*
 * Opens regular files for reading and loads a bounded piece from their start. ReadHead relies on
 * OpenRegularFile for the type check and closes the descriptor on each of its own return paths.
 */
#include "preview/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tspot::preview {

int OpenRegularFile(const std::string& path) {
  if (path.empty()) return -1;
  // O_NONBLOCK: opening a FIFO that replaced the file must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  // Checking the open descriptor, not the path, means the tested file is the one that will be
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::optional<QByteArray> ReadHead(const std::string& path, int64_t limit, int64_t* fileSize) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  if (fileSize) *fileSize = static_cast<int64_t>(st.st_size);
  // A negative limit reads nothing, but the file size is still reported.
  const int64_t want = limit < 0 ? 0 : limit;
  QByteArray out;
  out.resize(static_cast<qsizetype>(want));
  int64_t got = 0;
  while (got < want) {
    const ssize_t n = ::read(fd, out.data() + got, static_cast<size_t>(want - got));
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += n;
  }
  ::close(fd);
  // Cuts the buffer to the bytes read, as the file may end before the limit.
  out.resize(static_cast<qsizetype>(got));
  return out;
}

}  // namespace tspot::preview
