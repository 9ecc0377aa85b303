#pragma once
// The contents cache of a test: pointed at a folder of the test's own (never the user's or
// another test's), and trees made where the cache keeps digests.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/FileSystemIdentity.h"
#include "tests/support/TempDir.h"

namespace tspot::test {

// Sets XDG_CACHE_HOME to a temporary folder for its life, and puts the old value back.
class CacheHome {
 public:
  CacheHome() {
    if (const char* old = std::getenv("XDG_CACHE_HOME")) saved_ = old;
    ::setenv("XDG_CACHE_HOME", dir_.path().c_str(), 1);
  }
  ~CacheHome() {
    if (saved_.empty())
      ::unsetenv("XDG_CACHE_HOME");
    else
      ::setenv("XDG_CACHE_HOME", saved_.c_str(), 1);
  }
  CacheHome(const CacheHome&) = delete;
  CacheHome& operator=(const CacheHome&) = delete;
  std::string File() const { return dir_ / "Orlivane/contents.sqlite"; }

 private:
  TempDir dir_;
  std::string saved_;
};

// A folder for trees on a file system the cache keeps digests for (one with an identity of its
// own: the usual temporary folder, /dev/shm, is a tmpfs): $TMPDIR, /var/tmp or /tmp, the first
// that is one; empty when none is.
inline std::string CacheableBase() {
  std::vector<std::string> bases;
  if (const char* t = std::getenv("TMPDIR"); t && *t) bases.push_back(t);
  bases.insert(bases.end(), {"/var/tmp", "/tmp"});
  for (const std::string& b : bases) {
    struct stat st;
    if (::stat(b.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(b.c_str(), W_OK) == 0 &&
        !tspot::platform::FileSystemIdentity(b, st.st_dev).empty())
      return b;
  }
  return {};
}

}  // namespace tspot::test

// `t`: a TempDir on such a file system; the test is skipped where there is none.
#define CACHEABLE_TEMP_DIR(t)                                                              \
  const std::string base_##t = tspot::test::CacheableBase();                               \
  if (base_##t.empty()) GTEST_SKIP() << "no temporary folder the cache keeps digests for"; \
  TempDir t(base_##t)
