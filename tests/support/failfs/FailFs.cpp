// tspot-failfs: a read-only FUSE view of a folder whose reads of chosen files fail with EIO,
// for the tests of read errors (the kernel's device-mapper, which could fail blocks of a real
// volume, is not on every test machine).
//
//   tspot-failfs SOURCE MOUNTPOINT RULES-FILE
//
// The rules file holds "name=count,name=count,...": the first `count` reads of every file
// whose last name component is `name` fail (count -1: every read fails). It is read again,
// with fresh counts, whenever its size or time changes, so that a test can make a file fail
// after a search has read it. Every read reaches this program (direct I/O, no page cache), so
// counts are exact. Runs in the foreground until unmounted.

#define FUSE_USE_VERSION 35

#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::string g_source, g_rulesFile;
struct timespec g_rulesTime {};
off_t g_rulesSize = -1;
std::mutex g_mutex;
std::map<std::string, long> g_failsLeft;  // by last name component; -1: always

std::string Real(const char* path) {
  return g_source + path;
}

bool ParseRules(const std::string& rules);

// Reads the rules file again when it changed (caller holds g_mutex).
void ReloadRules() {
  struct stat st;
  if (::stat(g_rulesFile.c_str(), &st) != 0) return;
  if (st.st_size == g_rulesSize && st.st_mtim.tv_sec == g_rulesTime.tv_sec &&
      st.st_mtim.tv_nsec == g_rulesTime.tv_nsec)
    return;
  g_rulesSize = st.st_size;
  g_rulesTime = st.st_mtim;
  std::string text;
  if (FILE* f = std::fopen(g_rulesFile.c_str(), "r")) {
    char buf[4096];
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    text.assign(buf, n);
    std::fclose(f);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  g_failsLeft.clear();
  ParseRules(text);
}

// True when this read of `path` is to fail (and counts it).
bool FailNow(const char* path) {
  std::string name(path);
  if (const size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  std::lock_guard<std::mutex> lock(g_mutex);
  ReloadRules();
  auto it = g_failsLeft.find(name);
  if (it == g_failsLeft.end() || it->second == 0) return false;
  if (it->second > 0) --it->second;
  return true;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
  return ::lstat(Real(path).c_str(), st) == 0 ? 0 : -errno;
}

int ReadLink(const char* path, char* buf, size_t size) {
  const ssize_t n = ::readlink(Real(path).c_str(), buf, size - 1);
  if (n < 0) return -errno;
  buf[n] = '\0';
  return 0;
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  DIR* d = ::opendir(Real(path).c_str());
  if (!d) return -errno;
  while (dirent* e = ::readdir(d))
    fill(buf, e->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  ::closedir(d);
  return 0;
}

int Open(const char* path, fuse_file_info* fi) {
  if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  const int fd = ::open(Real(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -errno;
  fi->fh = static_cast<uint64_t>(fd);
  fi->direct_io = 1;
  fi->keep_cache = 0;
  return 0;
}

int Read(const char* path, char* buf, size_t size, off_t off, fuse_file_info* fi) {
  if (FailNow(path)) return -EIO;
  const ssize_t n = ::pread(static_cast<int>(fi->fh), buf, size, off);
  return n < 0 ? -errno : static_cast<int>(n);
}

int Release(const char*, fuse_file_info* fi) {
  ::close(static_cast<int>(fi->fh));
  return 0;
}

int StatFs(const char*, struct statvfs* st) {
  return ::statvfs(g_source.c_str(), st) == 0 ? 0 : -errno;
}

bool ParseRules(const std::string& rules) {
  size_t at = 0;
  while (at < rules.size()) {
    size_t end = rules.find(',', at);
    if (end == std::string::npos) end = rules.size();
    const std::string rule = rules.substr(at, end - at);
    const size_t eq = rule.rfind('=');
    if (eq == std::string::npos || eq == 0) return false;
    g_failsLeft[rule.substr(0, eq)] = std::strtol(rule.c_str() + eq + 1, nullptr, 10);
    at = end + 1;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SOURCE MOUNTPOINT RULES-FILE\n", argv[0]);
    return 2;
  }
  g_rulesFile = argv[3];
  g_source = argv[1];
  while (g_source.size() > 1 && g_source.back() == '/') g_source.pop_back();
  fuse_operations ops{};
  ops.getattr = GetAttr;
  ops.readlink = ReadLink;
  ops.readdir = ReadDir;
  ops.open = Open;
  ops.read = Read;
  ops.release = Release;
  ops.statfs = StatFs;
  std::vector<char*> args{argv[0],
                          argv[2],
                          const_cast<char*>("-f"),
                          const_cast<char*>("-s"),
                          const_cast<char*>("-o"),
                          const_cast<char*>("ro,fsname=tspot-failfs,subtype=failfs")};
  return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}
