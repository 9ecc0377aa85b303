/*
 * Reads small files whole and replaces files by way of a temporary one. ReplaceFileAtomically
 * resolves links, then hands WriteThenRename a callback that writes the bytes, owner and mode; the
 * sync, close and rename follow in that order, so the final name never points at data that has not
 * reached the disk. Failures travel as errno values inside and through errno at the outer call.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/FileOps.h"
#include "platform/UniqueFd.h"

namespace tspot::platform {

namespace {

using Fd = UniqueFd;

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, and the caller passes errno on as its result, where a
      // leftover 0 would read as success.
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::optional<std::string> ReadLink(const std::string& path, size_t sizeHint) {
  // readlink() cuts a long target short without an error, so only a buffer left partly unfilled
  // proves the target whole: 10 bytes need room for 11.
  std::string buf(sizeHint + 1, '\0');
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      return buf;
    }
    buf.resize(buf.size() * 2);  // the link changed size meanwhile
  }
}

}  // namespace

std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes) {
  if (path.empty()) return std::nullopt;
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st;
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string data;
  data.resize(std::min<size_t>(maxBytes, static_cast<size_t>(st.st_size)));
  size_t got = 0;
  for (;;) {
    // A file that kept its size comes here too, once it is read in full: the added room lets the
    // next read return 0 and so confirm the end.
    if (got == data.size()) {
      if (got >= maxBytes) break;
      data.resize(std::min<size_t>(maxBytes, got + 65536));  // the file grew since fstat
    }
    ssize_t n = ::read(fd.get(), data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  data.resize(got);
  return data;
}

std::string FollowLinks(const std::string& path) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    auto link = ReadLink(p, static_cast<size_t>(st.st_size));
    if (!link || link->empty()) return p;
    // A relative target counts from the folder of the link, not from the working directory: "/a/l"
    // pointing to "b/c" becomes "/a/b/c".
    p = (*link)[0] == '/' ? *link : std::string(DirPart(p)) + *link;
  }
  errno = ELOOP;
  return {};
}

int WriteThenRename(const std::string& dst, std::string tempPattern,
                    const std::function<int(int fd)>& fill, RenameMode mode, const FileId* expected,
                    FileId* made) {
  Fd fd(::mkostemp(tempPattern.data(), O_CLOEXEC));
  if (fd.get() < 0) return errno;
  // Takes the error by value, so that unlink() cannot overwrite the errno being reported.
  auto fail = [&](int err) {
    ::unlink(tempPattern.c_str());
    return err;
  };
  if (int err = fill(fd.get())) return fail(err);
  if (::fsync(fd.get()) != 0) return fail(errno);
  struct stat mine;
  if (::fstat(fd.get(), &mine) != 0) return fail(errno);
  // Closed here and not by the destructor, because some file systems report a failed write only at
  // close, and that must be known while the old file can still be kept.
  if (int err = fd.close()) return fail(err);

  switch (mode) {
    case RenameMode::kReplace:
      if (::rename(tempPattern.c_str(), dst.c_str()) != 0) return fail(errno);
      break;
    case RenameMode::kNoReplace:
      if (int err = RenameNoReplace(tempPattern, dst)) return fail(err);
      break;
    case RenameMode::kReplaceSame: {
      struct stat now;
      if (::lstat(dst.c_str(), &now) != 0) return fail(errno);
      if (!expected || !(IdOf(now) == *expected)) return fail(EEXIST);
      if (::rename(tempPattern.c_str(), dst.c_str()) != 0) return fail(errno);
      break;
    }
  }
  if (made) *made = IdOf(mine);

  const std::string dir(DirPart(dst));
  Fd dirFd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() >= 0) (void)::fsync(dirFd.get());
  return 0;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  // The temporary file goes beside the resolved target: renaming over the link itself would
  // replace the link, and a rename cannot cross file systems.
  const std::string target = FollowLinks(path);
  if (target.empty()) return false;
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    return false;
  }

  // The temporary name must stay within the 255 bytes a name may have.
  std::string temp =
      std::string(DirPart(target)) + "." + std::string(BaseName(target).substr(0, 200)) + ".XXXXXX";
  auto fill = [&](int fd) {
    if (!WriteAll(fd, bytes)) return errno;
    if (exists) {
      struct stat mine;
      if (::fstat(fd, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)) {
        // Only root may give a file away; for anyone else the new file stays theirs.
        (void)!::fchown(fd, old.st_uid, old.st_gid);
      }
    }
    // The mode comes after the owner, since a change of owner can clear the set-user-ID and
    // set-group-ID bits.
    return ::fchmod(fd, exists ? old.st_mode & 07777 : 0600) == 0 ? 0 : errno;
  };
  if (int err = WriteThenRename(target, temp, fill, RenameMode::kReplace)) {
    errno = err;
    return false;
  }
  return true;
}

}  // namespace tspot::platform
