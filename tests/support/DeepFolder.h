#pragma once
// Fixtures the usual helpers cannot make: a folder chain whose full path is longer than
// PATH_MAX (no call can open it by its path), and a mount that is undone in every case.

#include <string>

namespace tspot::test {

// Nested folders of long names under `base`, deep enough that the full path of the deepest
// exceeds PATH_MAX. Made and removed through descriptors; the destructor removes it (a plain
// recursive removal by path cannot). tooLong() is the first folder whose path cannot be
// opened; parent() its parent, which can.
class DeepFolder {
 public:
  explicit DeepFolder(const std::string& base);
  ~DeepFolder();
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  const std::string& tooLong() const { return tooLong_; }
  const std::string& parent() const { return parent_; }

 private:
  std::string base_, tooLong_, parent_;
};

// mount(2) for the life of the object; ok() false (with why()) when the kernel refused. An
// empty `type` makes a bind mount; `flags` are mount(2)'s (MS_RDONLY for a read-only device).
class ScopedMount {
 public:
  ScopedMount(const std::string& source, const std::string& target, const std::string& type,
              const std::string& options, unsigned long flags = 0);
  ~ScopedMount();
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;

  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }

 private:
  std::string target_;
  bool ok_ = false;
  std::string why_;
};

}  // namespace tspot::test
