#pragma once
// Thin, allocation-light wrappers over the POSIX file calls the program needs: identity,
// stat, realpath, and a directory reader that hands out d_ino/d_type without a stat.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tspot::platform {

// The identity of a file: two paths name the same file exactly when their FileIds are equal.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool valid() const { return dev != 0 || ino != 0; }
  friend bool operator==(const FileId&, const FileId&) = default;
};

struct FileIdHash {
  size_t operator()(const FileId& id) const noexcept {
    uint64_t h = static_cast<uint64_t>(id.ino) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(
        h ^ (static_cast<uint64_t>(id.dev) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2)));
  }
};

inline FileId IdOf(const struct stat& st) {
  return FileId{st.st_dev, st.st_ino};
}

// stat()/lstat() returning nullopt on failure (errno is left as the call set it).
std::optional<struct stat> Stat(const std::string& path);
std::optional<struct stat> LStat(const std::string& path);

// Modification time of a stat result in nanoseconds since the epoch.
inline int64_t MTimeNs(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Change time of a stat result in nanoseconds since the epoch. Unlike the modification time,
// no user call can set it back: every write, rename, link or attribute change moves it.
inline int64_t CTimeNs(const struct stat& st) {
  return static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// realpath(); empty when the path does not resolve (missing file, dangling link, loop).
std::string RealPath(const std::string& path);

// True when stat() following links succeeds and finds a regular file.
bool FileExists(const std::string& path);

// Hidden: the name begins with ".". System: neither regular file, directory nor symlink.
inline bool IsHiddenName(std::string_view name) {
  return !name.empty() && name[0] == '.';
}
inline bool IsSystemMode(mode_t m) {
  return !S_ISREG(m) && !S_ISDIR(m) && !S_ISLNK(m);
}

// Last component of a path (text after the last "/"); the whole text when it has none.
std::string_view BaseName(std::string_view path);
// Everything up to and including the last "/" (empty when there is none).
std::string_view DirPart(std::string_view path);
// The extension as a file manager sees it: from the last "." of the last component, "" if none.
std::string_view Extension(std::string_view path);

// Makes a path absolute without resolving links: prefixes the working directory when relative,
// and folds ".", ".." and repeated "/" lexically. The trailing "/" of the input is kept.
std::string AbsoluteLexical(const std::string& path);
// Folds ".", ".." and repeated "/" of an absolute path lexically.
std::string LexicallyNormal(const std::string& path);

// One entry of a directory as getdents64 returns it.
struct DirEntry {
  std::string_view name;
  ino_t ino;
  unsigned char type;  // DT_* value; DT_UNKNOWN when the file system does not say
};

// Lists a directory opened with openat(O_DIRECTORY). The directory's descriptor stays valid
// for fstatat() calls relative to it while the reader lives, or until close(). Entries "."
// and ".." are skipped.
class DirReader {
 public:
  // Opens `path` (or `name` relative to `parentFd`); ok() is false when it cannot be opened.
  explicit DirReader(const std::string& path);
  DirReader(int parentFd, const char* name, bool noFollow);
  ~DirReader();
  DirReader(const DirReader&) = delete;
  DirReader& operator=(const DirReader&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The errno of a failed open, or of a getdents64 call that stopped the listing part way;
  // 0 when neither happened.
  int error() const { return error_; }
  // Calls fn for each entry until it returns false or the listing ends. A listing that ends
  // on an error leaves it in error().
  void forEach(const std::function<bool(const DirEntry&)>& fn);
  // Gives the descriptor back at once; error() stays.
  void close();

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace tspot::platform
