/*
 * Gives tests on real files a view of the disk, an immutable flag held for an object's lifetime,
 * and temporary folders. The trash home and every DiskDir come from MakeTemp, under $TMPDIR or
 * /tmp, and are removed with their owner.
 */
#include "tests/actions/Fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tspot::test {

namespace fs = std::filesystem;

ino_t Inode(const std::string& path) {
  auto st = platform::LStat(path);
  return st ? st->st_ino : 0;
}

bool Exists(const std::string& path) {
  return platform::LStat(path).has_value();
}

std::string LinkText(const std::string& path) {
  std::string buf(4096, '\0');
  // readlink adds no terminating NUL, so its count sets the length: a link to one.txt gives n = 7.
  ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
  return n < 0 ? std::string() : buf.substr(0, static_cast<size_t>(n));
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") out.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

Immutable::Immutable(std::string path) : path_(std::move(path)) {
  ok_ = Set(true);
}

Immutable::~Immutable() {
  // A folder still immutable could not be emptied, so this must run before the DiskDir around it
  // is destroyed.
  if (ok_) Set(false);
}

bool Immutable::Set(bool on) {
  // O_NONBLOCK keeps the open from waiting on a FIFO.
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    // SETFLAGS replaces the whole set, so the flags just read are carried over and one bit
    // changes.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

namespace {

std::string DiskBase() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

std::string MakeTemp(const std::string& prefix) {
  std::string templ = DiskBase() + "/" + prefix + "-XXXXXX";
  // mkdtemp writes the chosen name over the X's in templ.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  return templ;
}

// Made during static initialisation, before any test can make GIO read the variable (GLib
// reads it once per process).
struct TrashSetup {
  std::string home;
  TrashSetup() : home(MakeTemp("tspot-trash")) { ::setenv("XDG_DATA_HOME", home.c_str(), 1); }
  ~TrashSetup() {
    std::error_code ec;
    fs::remove_all(home, ec);
  }
};
// Built on first call, so the order of static initialisers does not matter.
TrashSetup& Trash() {
  static TrashSetup t;
  return t;
}
const bool kTrashReady = !Trash().home.empty();

}  // namespace

const std::string& TrashHome() {
  (void)kTrashReady;
  return Trash().home;
}

DiskDir::DiskDir() : path_(MakeTemp("tspot-disk")) {}

DiskDir::~DiskDir() {
  // With an error code remove_all reports failure without throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string DiskDir::write(const std::string& rel, const std::string& bytes) const {
  std::string full = *this / rel;
  fs::create_directories(fs::path(full).parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return full;
}

}  // namespace tspot::test
