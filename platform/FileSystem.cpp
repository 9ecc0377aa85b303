/*
 * Answers questions about paths by asking the kernel or by working on the text alone, and lists
 * directories from raw getdents64 records. The text functions look up no file; AbsoluteLexical
 * alone reads the working directory, for a relative path, before it hands over to LexicallyNormal.
 * A DirReader owns one descriptor from construction to close(), and forEach reads through it and
 * records a failure in error_.
 */
#include "platform/FileSystem.h"
#include "platform/Gcc12StringWarning.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tspot::platform {

std::optional<struct stat> Stat(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

std::optional<struct stat> LStat(const std::string& path) {
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

std::string RealPath(const std::string& path) {
  if (path.empty()) return {};
  // With a null buffer realpath allocates the result itself, so it must be freed here once copied.
  char* r = ::realpath(path.c_str(), nullptr);
  if (!r) return {};
  std::string out(r);
  std::free(r);
  return out;
}

bool FileExists(const std::string& path) {
  auto st = Stat(path);
  return st && S_ISREG(st->st_mode);
}

std::string_view BaseName(std::string_view path) {
  auto pos = path.rfind('/');
  return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

std::string_view DirPart(std::string_view path) {
  auto pos = path.rfind('/');
  return pos == std::string_view::npos ? std::string_view{} : path.substr(0, pos + 1);
}

std::string_view Extension(std::string_view path) {
  auto base = BaseName(path);
  auto pos = base.rfind('.');
  return pos == std::string_view::npos ? std::string_view{} : base.substr(pos);
}

std::string LexicallyNormal(const std::string& path) {
  // A stack of views into `path`: ".." pops the last part, or is dropped at the root.
  // "/a/./b//../c" pushes a and b, pops b, pushes c and gives "/a/c".
  std::vector<std::string_view> parts;
  std::string_view rest(path);
  while (!rest.empty()) {
    auto pos = rest.find('/');
    auto part = rest.substr(0, pos);
    rest = pos == std::string_view::npos ? std::string_view{} : rest.substr(pos + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (auto p : parts) {
    out += '/';
    out += p;
  }
  TSPOT_GCC12_STRING_WARNING_OFF  // see platform/Gcc12StringWarning.h
  if (out.empty()) out = "/";
  TSPOT_GCC12_STRING_WARNING_ON
  return out;
}

std::string AbsoluteLexical(const std::string& path) {
  if (path.empty()) return path;
  std::string full;
  if (path[0] == '/') {
    full = path;
  } else {
    std::vector<char> buf(PATH_MAX + 1);
    // Without a readable working directory the relative path goes back unchanged, so the result is
    // not absolute in that case.
    if (!::getcwd(buf.data(), buf.size())) return path;
    full = std::string(buf.data()) + "/" + path;
  }
  // Noted before the folding, which drops a final "/"; the root is left out because it already
  // ends in one.
  bool trailing = full.size() > 1 && full.back() == '/';
  std::string out = LexicallyNormal(full);
  if (trailing && out != "/") out += '/';
  return out;
}

DirReader::DirReader(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) error_ = errno;
}

DirReader::DirReader(int parentFd, const char* name, bool noFollow) {
  fd_ = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
  if (fd_ < 0) error_ = errno;
}

DirReader::~DirReader() {
  close();
}

void DirReader::close() {
  if (fd_ >= 0) ::close(fd_);
  // Reset so that the destructor, running after an explicit close(), does not close a number since
  // reused for another file.
  fd_ = -1;
}

namespace {
// Layout of struct linux_dirent64: u64 d_ino, s64 d_off, u16 d_reclen, u8 d_type, name.
constexpr size_t kInoOff = 0, kReclenOff = 16, kTypeOff = 18, kNameOff = 19;
}  // namespace

void DirReader::forEach(const std::function<bool(const DirEntry&)>& fn) {
  if (fd_ < 0) return;
  // A buffer per call: the callback may open and list other directories itself.
  constexpr size_t kBufSize = 32 * 1024;
  std::unique_ptr<char[]> storage(new char[kBufSize]);
  char* buf = storage.get();
  for (;;) {
    long n = ::syscall(SYS_getdents64, fd_, buf, kBufSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    if (n <= 0) return;
    for (long off = 0; off < n;) {
      const char* rec = buf + off;
      uint64_t ino;
      unsigned short reclen;
      // Copied out rather than read through a cast pointer, which would depend on alignment and
      // aliasing rules.
      std::memcpy(&ino, rec + kInoOff, sizeof ino);
      std::memcpy(&reclen, rec + kReclenOff, sizeof reclen);
      auto type = static_cast<unsigned char>(rec[kTypeOff]);
      const char* nm = rec + kNameOff;
      off += reclen;
      if (nm[0] == '.' && (nm[1] == 0 || (nm[1] == '.' && nm[2] == 0))) continue;
      // The name points into this call's buffer, which the next read overwrites: a callback that
      // keeps it must copy it.
      if (!fn(DirEntry{std::string_view(nm), static_cast<ino_t>(ino), type})) return;
    }
  }
}

}  // namespace tspot::platform
