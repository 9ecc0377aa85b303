#pragma once
// A loop device of the test's own, onto which images are attached one after the other (the
// kernel hands the same device number to each), detached in every case.

#include <string>

namespace tspot::test {

class LoopDevice {
 public:
  // Takes a free loop device; ok() false (with why()) when the kernel gives none.
  LoopDevice();
  ~LoopDevice();
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  bool ok() const { return fd_ >= 0; }
  const std::string& why() const { return why_; }
  // "/dev/loopN".
  const std::string& path() const { return path_; }

  // Attaches `image` in place of what was attached, read-only unless `writable`; false (with
  // why()) on failure.
  bool Attach(const std::string& image, bool writable = false);
  // Detaches the image (nothing may be mounted from it any more).
  void Detach();

 private:
  int fd_ = -1;
  bool attached_ = false;
  std::string path_, why_;
};

}  // namespace tspot::test
