/*
 * Rewrites a file through one descriptor, so the identity check, the copying and the restored
 * times all concern the same inode, whatever happens to the path meanwhile.
 */
#include "platform/Unshare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/UniqueFd.h"

namespace tspot::platform {

int UnshareInPlace(const std::string& path, const FileId& expect) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  // O_NOFOLLOW makes open fail with ELOOP on a symbolic link, which counts as another file in the
  // name's place.
  if (fd.get() < 0) return errno == ELOOP ? EEXIST : errno;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return errno;
  if (!(IdOf(st) == expect) || !S_ISREG(st.st_mode)) return EEXIST;
  std::vector<char> buf(size_t{1} << 20);
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd.get(), buf.data(), buf.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w =
          ::pwrite(fd.get(), buf.data() + done, static_cast<size_t>(n - done), at + done);
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += w;
    }
    // Moves on only once the whole chunk is written back, since pwrite may take less than asked.
    at += n;
  }
  if (::fsync(fd.get()) != 0) return errno;
  // The bytes are the same: so are the times a reader of the file goes by.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  // Comes after the last write, as each pwrite would move the modification time again.
  if (::futimens(fd.get(), times) != 0) return errno;
  return fd.close();
}

}  // namespace tspot::platform
