#include "kinview/ListOne.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tspot::kinview {

namespace {

void Put(std::FILE* out, std::string_view s) {
  std::fwrite(s.data(), 1, s.size(), out);
}

// The mount that holds an open file: by the mount id the kernel reports, else by the longest
// mount point that leads to the file's resolved path.
const Mount* MountOf(int fd, const std::string& path, const MountTable& mounts) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &sx) == 0 &&
      (sx.stx_mask & STATX_MNT_ID))
    return mounts.byId(sx.stx_mnt_id);
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? mounts.holding(real.get()) : nullptr;
}

}  // namespace

Probe ProbeLinked(const std::string& path, const MountTable& mounts) {
  Probe probe;
  // Look before opening: opening a FIFO would wait for a writer, and opening a device can
  // have effects of its own.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    probe.failure = std::strerror(errno);
    return probe;
  }
  if (!S_ISREG(st.st_mode) || st.st_nlink <= 1) return probe;
  // O_NONBLOCK: should the name have become a FIFO since, the open still returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    probe.failure = std::strerror(errno);
    return probe;
  }
  if (::fstat(fd, &st) != 0) {
    probe.failure = std::strerror(errno);
  } else if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
    if (const Mount* m = MountOf(fd, path, mounts))
      probe.linked = LinkedFile{st.st_dev, st.st_ino, st.st_nlink, m};
    else
      probe.failure = "the mount that holds it is not in /proc/self/mountinfo";
  }
  ::close(fd);
  return probe;
}

std::string FullPathOnMount(std::string_view mount_point, std::string_view relative) {
  std::string full(mount_point);
  if (full.empty() || full.back() != '/') full += '/';
  full += relative;
  return full;
}

void PrintLinkedNames(std::FILE* out, std::string_view path, std::string_view mount_point,
                      const std::vector<std::string>& names) {
  if (names.empty()) return;
  Put(out, "=====\n");
  Put(out, path);
  Put(out, ":\n-----\n");
  for (const std::string& name : names) {
    Put(out, FullPathOnMount(mount_point, name));
    Put(out, "\n");
  }
  Put(out, "=====\n\n");
}

}  // namespace tspot::kinview
