#include "platform/LinkWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/DescriptorBudget.h"

namespace tspot::platform {

namespace {

// Large enough that most folders are read in one call.
constexpr size_t kBufSize = 256 * 1024;
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

bool IsDotOrDotDot(const char* n) {
  return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

uint64_t InoBit(ino_t ino) {
  return uint64_t{1} << (static_cast<uint64_t>(ino) & 63);
}

// Folders held open at once: the process's descriptor budget, at most 1024 (deeper folders
// are opened again through ".." of their child, which costs little).
size_t FdBudget() {
  return std::min<size_t>(DescriptorBudget::FromLimit(), 1024);
}

}  // namespace

LinkWalk::LinkWalk(std::string mount_point, uint64_t mount_id, bool trust_dirent_ino)
    : mount_point_(std::move(mount_point)),
      mount_id_(mount_id),
      trust_dirent_ino_(trust_dirent_ino) {}

LinkWalk::~LinkWalk() {
  for (const Level& level : stack_)
    if (level.fd >= 0) ::close(level.fd);
}

void LinkWalk::seek(SoughtFile* file) {
  sought_[file->ino].push_back(file);
  ino_bits_ |= InoBit(file->ino);
  if (file->names.size() < file->nlink) ++remaining_;
}

void LinkWalk::closeFd(int fd) {
  ::close(fd);
  --open_fds_;
}

// Fills in the folder's identity; reports its mount id when the kernel gives one.
bool LinkWalk::identify(int fd, Level& level, uint64_t* mnt_id) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO | STATX_MNT_ID, &sx) == 0) {
    level.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    level.ino = static_cast<ino_t>(sx.stx_ino);
    level.id_known = true;
    if (mnt_id) *mnt_id = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
    return true;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  level.dev = st.st_dev;
  level.ino = st.st_ino;
  level.id_known = true;
  if (mnt_id) *mnt_id = 0;
  return true;
}

// Opens a sub-folder for the walk, or returns -1 when it cannot be opened or belongs to
// another mount (including a bind mount of this same file system, which could lead the walk
// round in a loop).
int LinkWalk::openChild(int parent_fd, const char* name) {
  if (use_openat2_) {
    open_how how{};
    how.flags = kDirFlags;
    how.resolve = RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, parent_fd, name, &how, sizeof how);
    if (fd >= 0) {
      ++open_fds_;
      return static_cast<int>(fd);
    }
    // EXDEV is a mount point, EACCES an unreadable folder: both are passed over. ENOSYS
    // (old kernel) and EPERM (a filter refusing the call) send us to openat for good.
    if (errno != ENOSYS && errno != EPERM) return -1;
  }
  const int fd = ::openat(parent_fd, name, kDirFlags);
  if (fd < 0) return -1;
  ++open_fds_;
  use_openat2_ = false;
  Level probe;
  uint64_t mnt_id = 0;
  if (!identify(fd, probe, &mnt_id) || probe.dev != root_dev_ ||
      (mount_id_checked_ && mnt_id != mount_id_)) {
    closeFd(fd);
    return -1;
  }
  return fd;
}

bool LinkWalk::run() {
  if (remaining_ == 0) return true;
  buf_ = std::make_unique<char[]>(kBufSize);
  fd_budget_ = FdBudget();

  const int root_fd = ::open(mount_point_.c_str(), kDirFlags & ~O_NOFOLLOW);
  if (root_fd < 0) return false;
  ++open_fds_;
  Level root;
  root.fd = root_fd;
  uint64_t root_mnt_id = 0;
  if (!identify(root_fd, root, &root_mnt_id)) {
    closeFd(root_fd);
    return false;
  }
  root_dev_ = root.dev;
  if (root_mnt_id != 0) {
    // Another file system stacked on the same point hides the one sought: nothing to walk.
    if (root_mnt_id != mount_id_) {
      closeFd(root_fd);
      return true;
    }
    mount_id_checked_ = true;
  }
  stack_.push_back(root);
  path_.clear();
  arena_.clear();
  readLevel(stack_.back());

  while (!stack_.empty() && remaining_ > 0) {
    Level& top = stack_.back();
    if (top.cursor >= top.names_end) {
      pop();
      continue;
    }
    const char* name = arena_.data() + top.cursor;
    const size_t len = std::strlen(name);
    top.cursor += len + 1;
    const int fd = openChild(top.fd, name);
    if (fd < 0) continue;
    if (!path_.empty()) path_ += '/';
    path_.append(name, len);
    Level child;
    child.fd = fd;
    child.path_len = path_.size();
    stack_.push_back(child);
    limitOpenFds();
    readLevel(stack_.back());
  }
  while (!stack_.empty()) {
    if (stack_.back().fd >= 0) closeFd(stack_.back().fd);
    stack_.pop_back();
  }
  return !stopped_;
}

void LinkWalk::readLevel(Level& level) {
  level.names_begin = level.cursor = level.names_end = arena_.size();
  for (;;) {
    const long n = ::syscall(SYS_getdents64, level.fd, buf_.get(), kBufSize);
    if (n <= 0) break;  // the end, or a folder that cannot be read: keep what was seen
    for (long pos = 0; pos < n && remaining_ > 0;) {
      const auto* d = reinterpret_cast<const struct dirent64*>(buf_.get() + pos);
      pos += d->d_reclen;
      if (stopRequested && stopRequested()) {
        stopped_ = true;
        remaining_ = 0;
        break;
      }
      const char* name = d->d_name;
      if (IsDotOrDotDot(name)) continue;
      const size_t len = std::strlen(name);
      if (d->d_type == DT_DIR) {
        arena_.append(name, len + 1);
        continue;
      }
      consider(level.fd, name, len, static_cast<ino_t>(d->d_ino), d->d_type);
    }
    if (remaining_ == 0) break;
  }
  level.names_end = arena_.size();
}

// An entry that is not known to be a folder: a regular file that may be sought, or an entry of
// unknown type, which a stat sorts out.
void LinkWalk::consider(int dir_fd, const char* name, size_t name_len, ino_t d_ino,
                        unsigned char type) {
  if (type != DT_REG && type != DT_UNKNOWN) return;
  if (type == DT_REG && trust_dirent_ino_ &&
      (!(ino_bits_ & InoBit(d_ino)) || sought_.find(d_ino) == sought_.end()))
    return;
  struct stat st {};
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    if (type == DT_UNKNOWN) arena_.append(name, name_len + 1);
    return;
  }
  if (!S_ISREG(st.st_mode)) return;
  const auto it = sought_.find(st.st_ino);
  if (it == sought_.end()) return;
  for (SoughtFile* file : it->second)
    if (file->dev == st.st_dev) record(file, name, name_len);
}

void LinkWalk::record(SoughtFile* file, const char* name, size_t name_len) {
  if (file->names.size() >= file->nlink) return;  // complete already (a link added meanwhile)
  std::string rel;
  rel.reserve(path_.size() + 1 + name_len);
  rel = path_;
  if (!rel.empty()) rel += '/';
  rel.append(name, name_len);
  file->names.push_back(std::move(rel));
  if (file->names.size() == file->nlink) --remaining_;
  if (onFound && !onFound(*file, file->names.back())) remaining_ = 0;
}

// Keeps the number of folders held open within the budget by closing the shallowest ones;
// they are opened again through ".." of their child when the walk climbs back to them.
void LinkWalk::limitOpenFds() {
  while (open_fds_ > fd_budget_ && first_open_ + 1 < stack_.size()) {
    Level& level = stack_[first_open_++];
    if (level.fd < 0) continue;
    if (!level.id_known && !identify(level.fd, level, nullptr)) level.cursor = level.names_end;
    closeFd(level.fd);
    level.fd = -1;
  }
}

// Leaves the current folder for its parent, opening the parent again if it was closed.
void LinkWalk::pop() {
  const Level done = stack_.back();
  stack_.pop_back();
  arena_.resize(done.names_begin);
  if (!stack_.empty()) {
    Level& parent = stack_.back();
    path_.resize(parent.path_len);
    if (parent.fd < 0) {
      int fd = -1;
      if (done.fd >= 0 && parent.id_known) fd = ::openat(done.fd, "..", kDirFlags & ~O_NOFOLLOW);
      if (fd >= 0) {
        ++open_fds_;
        Level now;
        if (!identify(fd, now, nullptr) || now.dev != parent.dev || now.ino != parent.ino) {
          closeFd(fd);  // the tree was moved meanwhile: this branch cannot be finished
          fd = -1;
        }
      }
      parent.fd = fd;
      if (fd < 0) parent.cursor = parent.names_end;
      first_open_ = std::min(first_open_, stack_.size() - 1);
    }
  }
  if (done.fd >= 0) closeFd(done.fd);
}

}  // namespace tspot::platform
