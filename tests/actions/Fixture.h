#pragma once
// Helpers for action tests on real files: looking at the results, making a folder truly
// read-only (even for root), and a private trash.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace tspot::test {

ino_t Inode(const std::string& path);           // 0 when missing (links not followed)
bool Exists(const std::string& path);           // the name exists (a dangling link counts)
std::string LinkText(const std::string& path);  // readlink, empty when not a link
// Names in a folder, sorted.
std::vector<std::string> Names(const std::string& dir);

// Sets the immutable attribute on a file or folder for its lifetime: nothing in an immutable
// folder can be created, renamed or removed, even by root. ok() is false where the file system
// or the privileges do not allow it.
class Immutable {
 public:
  explicit Immutable(std::string path);
  ~Immutable();
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool ok() const { return ok_; }

 private:
  bool Set(bool on);
  std::string path_;
  bool ok_ = false;
};

// The folder that holds the home trash for this test program ($XDG_DATA_HOME, set before
// main to a fresh folder under /tmp or $TMPDIR, so that no test touches the user's trash).
const std::string& TrashHome();

// A temporary folder beside TrashHome (on a disk volume, where the home trash can take files;
// /dev/shm is a system mount that GIO does not trash on).
class DiskDir {
 public:
  DiskDir();
  ~DiskDir();
  DiskDir(const DiskDir&) = delete;
  DiskDir& operator=(const DiskDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }
  std::string write(const std::string& rel, const std::string& bytes) const;

 private:
  std::string path_;
};

}  // namespace tspot::test
