#pragma once
// One walk over a mounted file system that collects every name of a set of files. Linux keeps
// no list of a file's names, so the only way to find them is to look at every directory entry
// of the file system that holds it. Used by kinview (many files at once) and by the window's
// information panel (the other names of one file); it needs the standard library only, so
// that kinview can compile it without linking anything of tspot.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tspot::platform {

// A file whose names are wanted. The walk appends each name it finds, relative to the mount
// point ("a/b/c"), in the order it comes across them.
struct SoughtFile {
  dev_t dev = 0;
  ino_t ino = 0;
  nlink_t nlink = 0;  // the walk is over once every sought file has this many names
  std::vector<std::string> names;
};

class LinkWalk {
 public:
  // mount_point: where the file system is mounted; mount_id: its id in mountinfo, checked
  // against the kernel's when it reports one. trust_dirent_ino: whether the d_ino of a
  // directory entry equals the st_ino of the file it names; when not (overlay, FUSE), every
  // regular entry is examined with a stat.
  LinkWalk(std::string mount_point, uint64_t mount_id, bool trust_dirent_ino);
  ~LinkWalk();
  LinkWalk(const LinkWalk&) = delete;
  LinkWalk& operator=(const LinkWalk&) = delete;

  // Adds a file to look for; it must stay in place until run() returns.
  void seek(SoughtFile* file);
  // Walks the file system once, depth first, never following a symbolic link nor entering
  // another mount. Folders that cannot be opened or read are passed over. True when the walk
  // ran to its end (every sought file complete, or the whole file system seen) or `onFound`
  // ended it; false when `stopRequested` stopped it or the mount point could not be opened.
  bool run();

  // Optional: called with each name as it is recorded; false ends the walk there.
  std::function<bool(const SoughtFile& file, const std::string& name)> onFound;
  // Optional: polled between directory entries; true ends the walk at once.
  std::function<bool()> stopRequested;

 private:
  // One open folder on the way down.
  struct Level {
    int fd = -1;
    size_t names_begin = 0, cursor = 0, names_end = 0;  // its sub-folders, in arena_
    size_t path_len = 0;                                // its path's length in path_
    dev_t dev = 0;
    ino_t ino = 0;
    bool id_known = false;
  };

  void readLevel(Level& level);
  void consider(int dir_fd, const char* name, size_t name_len, ino_t d_ino, unsigned char type);
  void record(SoughtFile* file, const char* name, size_t name_len);
  int openChild(int parent_fd, const char* name);
  bool identify(int fd, Level& level, uint64_t* mnt_id);
  void limitOpenFds();
  void pop();
  void closeFd(int fd);

  std::string mount_point_;
  uint64_t mount_id_;
  bool mount_id_checked_ = false;  // the kernel reports mount ids, so crossings compare them
  dev_t root_dev_ = 0;
  bool trust_dirent_ino_;
  bool use_openat2_ = true;

  std::unordered_map<ino_t, std::vector<SoughtFile*>> sought_;
  uint64_t ino_bits_ = 0;  // bit (ino % 64) set for every sought inode: a cheap first test
  size_t remaining_ = 0;   // sought files that still lack names (0 also once ended early)
  bool stopped_ = false;

  std::vector<Level> stack_;
  size_t first_open_ = 0;  // levels below this index have had their fd closed
  size_t open_fds_ = 0;
  size_t fd_budget_ = 0;
  std::string arena_;  // names of sub-folders still to visit, NUL-terminated, level by level
  std::string path_;   // the current folder relative to the mount point, for the names found
  std::unique_ptr<char[]> buf_;
};

}  // namespace tspot::platform
