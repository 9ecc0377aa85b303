#include "tests/support/LoopDevice.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace tspot::test {

LoopDevice::LoopDevice() {
  const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) {
    why_ = std::string("/dev/loop-control: ") + std::strerror(errno);
    return;
  }
  const int n = ::ioctl(control, LOOP_CTL_GET_FREE);
  ::close(control);
  if (n < 0) {
    why_ = std::string("no free loop device: ") + std::strerror(errno);
    return;
  }
  path_ = "/dev/loop" + std::to_string(n);
  fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) why_ = path_ + ": " + std::strerror(errno);
}

LoopDevice::~LoopDevice() {
  Detach();
  if (fd_ >= 0) ::close(fd_);
}

bool LoopDevice::Attach(const std::string& image, bool writable) {
  Detach();
  if (fd_ < 0) return false;
  const int img = ::open(image.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (img < 0) {
    why_ = image + ": " + std::strerror(errno);
    return false;
  }
  // The device of a detach just made may still be let go of for a moment.
  int rc = -1;
  for (int attempt = 0; attempt < 50 && rc != 0; ++attempt) {
    rc = ::ioctl(fd_, LOOP_SET_FD, img);
    if (rc != 0 && errno != EBUSY) break;
    if (rc != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (rc != 0) why_ = "attach " + image + " to " + path_ + ": " + std::strerror(errno);
  ::close(img);
  attached_ = rc == 0;
  return attached_;
}

void LoopDevice::Detach() {
  if (!attached_) return;
  attached_ = false;
  // A mount let go of lazily may still hold the device: the kernel then detaches it when the
  // last holder closes it, this descriptor included, which is opened again for the next image.
  ::ioctl(fd_, LOOP_CLR_FD, 0);
  ::close(fd_);
  fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) why_ = path_ + ": " + std::strerror(errno);
}

}  // namespace tspot::test
