#pragma once
// A temporary folder for one test's fixture tree, removed with everything in it at the end.

#include <string>

namespace tspot::test {

class TempDir {
 public:
  // Creates a fresh folder under /dev/shm when it exists (fast), else under $TMPDIR or /tmp.
  TempDir();
  // Creates a fresh folder under `base` (a folder that exists).
  explicit TempDir(const std::string& base);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Absolute path without a trailing "/".
  const std::string& path() const { return path_; }
  // path() + "/" + rel
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

  // Writes a file (creating parent folders) with the given bytes; returns its full path.
  std::string write(const std::string& rel, const std::string& bytes) const;
  // Creates a folder (and parents); returns its full path.
  std::string mkdir(const std::string& rel) const;

 private:
  std::string path_;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace tspot::test
