#include "platform/FileOps.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Gcc12StringWarning.h"
#include "platform/UniqueFd.h"
#include "platform/Xattrs.h"

namespace tspot::platform {

namespace {

using Fd = UniqueFd;

// Copies every byte of `in` to `out`: copy_file_range where the kernel can and `kernelCopy`
// allows (reflinks and in-kernel copies), plain read/write otherwise.
int CopyBytes(int in, int out, bool kernelCopy) {
  for (;;) {
    if (kernelCopy) {
      ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
      if (n > 0) continue;
      if (n == 0) return 0;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
          errno != EPERM)
        return errno;
      kernelCopy = false;
      continue;
    }
    static constexpr size_t kChunk = size_t{1} << 20;
    std::vector<char> buf(kChunk);
    for (;;) {
      ssize_t n = ::read(in, buf.data(), buf.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) return 0;
      for (ssize_t done = 0; done < n;) {
        ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
        if (w < 0) {
          if (errno == EINTR) continue;
          return errno;
        }
        done += w;
      }
    }
  }
}

// Holds an exclusive flock on a folder while it lives; every process of ours that renames
// into the folder by RenameIfFree takes it first. Not ok when the folder cannot be locked (a
// network share may refuse flock on a folder): the rename then goes ahead unlocked.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_.ok()) {
      while (::flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }

 private:
  Fd fd_;
};

}  // namespace

int RenameIfFree(const std::string& from, const std::string& to) {
  std::string folder(DirPart(to));
  TSPOT_GCC12_STRING_WARNING_OFF  // see platform/Gcc12StringWarning.h
  if (folder.empty()) folder = ".";
  TSPOT_GCC12_STRING_WARNING_ON
  // The lock is taken on separate open files, so it also keeps two threads of one process
  // apart. A name that differs from `to` only in case is taken on a case-insensitive volume:
  // lstat finds it, and the rename is refused rather than made over it.
  FolderLock lock(folder);
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return err;
  // The file system does not take the flag: a new name that must not exist yet, then the old
  // name dropped. Neither step can replace anything.
  if (::link(from.c_str(), to.c_str()) != 0) {
    err = errno;
    // No hard links either (exFAT and FAT through FUSE, some network shares): a look made
    // under our lock, then a plain rename.
    if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS)
      return RenameIfFree(from, to);
    return err;
  }
  if (::unlink(from.c_str()) != 0) {
    err = errno;
    ::unlink(to.c_str());
    return err;
  }
  return 0;
}

int HardLink(const std::string& existing, const std::string& newName) {
  return ::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, newName.c_str(), 0) == 0 ? 0 : errno;
}

int SymLink(const std::string& target, const std::string& linkName) {
  return ::symlink(target.c_str(), linkName.c_str()) == 0 ? 0 : errno;
}

int RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int CopyFile(const std::string& src, const std::string& dst, const FileId* replaceOnly,
             FileId* made, bool ownBlocks) {
  Fd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return errno;
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;

  // A short fixed name, so that a long destination name cannot make the temporary one too
  // long; the leading dot keeps it out of listings while it exists.
  auto fill = [&](int out) {
    if (int err = CopyBytes(in.get(), out, !ownBlocks)) return err;
    // Owner first (where allowed: changing it clears set-id bits), then the mode, then the
    // extended attributes and access lists (an ACL sets the group bits of the mode), then the
    // times, which every earlier step would otherwise move.
    if (::fchown(out, st.st_uid, st.st_gid) != 0) {
      // Only the superuser may give a file away; a copy owned by its maker is fine.
    }
    if (::fchmod(out, st.st_mode & 07777) != 0) return errno;
    if (int err = CopyXattrs(in.get(), out)) return err;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return ::futimens(out, times) == 0 ? 0 : errno;
  };
  return WriteThenRename(dst, std::string(DirPart(dst)) + ".tspot-copy-XXXXXX", fill,
                         replaceOnly ? RenameMode::kReplaceSame : RenameMode::kNoReplace,
                         replaceOnly, made);
}

}  // namespace tspot::platform
