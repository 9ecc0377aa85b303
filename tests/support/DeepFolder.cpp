/*
 * Makes a folder chain too long to open by its full path, and mounts that end with their object.
 * DeepFolder works one level at a time, by a short name relative to an open descriptor, both when
 * building and when removing. ScopedMount keeps the outcome of its mount, and its destructor
 * unmounts only after a success.
 */
#include "tests/support/DeepFolder.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tspot::test {

namespace {
const std::string kName(200, 'd');
constexpr int kLevels = 24;  // 24 * 201 bytes: well past PATH_MAX (4096)
}  // namespace

DeepFolder::DeepFolder(const std::string& base) : base_(base) {
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("DeepFolder: cannot open the base");
  std::string path = base;
  for (int k = 0; k < kLevels; ++k) {
    if (::mkdirat(fd, kName.c_str(), 0700) != 0) throw std::runtime_error("DeepFolder: mkdirat");
    const int sub = ::openat(fd, kName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    if (sub < 0) throw std::runtime_error("DeepFolder: openat");
    fd = sub;
    const std::string next = path + "/" + kName;
    // PATH_MAX counts the closing zero byte, so 4096 characters are already too many. With a base
    // of 20 characters, level 20 has 4040 and level 21 has 4241: that one becomes tooLong_, level
    // 20 parent_.
    if (tooLong_.empty() && next.size() >= PATH_MAX) {
      tooLong_ = next;
      parent_ = path;
    }
    path = next;
  }
  ::close(fd);
}

DeepFolder::~DeepFolder() {
  // Descends holding every level open, then removes bottom up.
  std::vector<int> fds{::open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  // At most 25 descriptors, the base and 24 levels. A failed open ends the descent early, and its
  // -1 is dropped below.
  while (fds.back() >= 0 && static_cast<int>(fds.size()) <= kLevels)
    fds.push_back(::openat(fds.back(), kName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fds.back() < 0) fds.pop_back();
  // Stops at 1, since fds[0] is the base, which is not removed.
  for (size_t k = fds.size(); k-- > 1;) {
    ::close(fds[k]);
    ::unlinkat(fds[k - 1], kName.c_str(), AT_REMOVEDIR);
  }
  if (!fds.empty() && fds[0] >= 0) ::close(fds[0]);
}

ScopedMount::ScopedMount(const std::string& source, const std::string& target,
                         const std::string& type, const std::string& options, unsigned long flags)
    : target_(target) {
  ok_ = ::mount(source.c_str(), target.c_str(), type.empty() ? nullptr : type.c_str(),
                (type.empty() ? MS_BIND : 0) | flags,
                options.empty() ? nullptr : options.c_str()) == 0;
  if (!ok_) why_ = "mount " + type + " on " + target + ": " + std::strerror(errno);
}

ScopedMount::~ScopedMount() {
  if (ok_) ::umount2(target_.c_str(), MNT_DETACH);
}

}  // namespace tspot::test
