#pragma once
// Batches of opens, reads and closes handed to the kernel together through io_uring: one
// system call for a whole batch instead of one per file and step. Owned and used by one
// thread. Where the kernel has no io_uring, or refuses it (a sysctl, a container's filter),
// Make returns null and callers do the same work one call at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct io_uring;

namespace tspot::platform {

class IoRing {
 public:
  // Room for `depth` requests in flight. Null when the kernel refuses a ring.
  static std::unique_ptr<IoRing> Make(unsigned depth);
  ~IoRing();
  IoRing(const IoRing&) = delete;
  IoRing& operator=(const IoRing&) = delete;

  unsigned depth() const { return depth_; }
  // False once the kernel refused a batch: nothing more is submitted, and the owner goes on
  // without the ring.
  bool ok() const { return !broken_; }

  // Opens each of `paths` with `flags`, a relative one from the folder open as `folders[i]`
  // (AT_FDCWD: the working folder; `folders` empty: the working folder for all). `result[i]`
  // becomes the new descriptor, owned by the caller, or -errno. At most depth() paths.
  // False (results -errno where nothing was opened) when the kernel refused the batch.
  bool OpenAll(std::span<const char* const> paths, int flags, std::span<int> result,
               std::span<const int> folders = {});

  // One read of up to `len` bytes at `offset`, after which `fd` is closed whatever the read
  // gave. `result` becomes the byte count (short at the end of the file) or -errno.
  struct ReadClose {
    int fd = -1;
    char* dst = nullptr;
    size_t len = 0;
    int64_t offset = 0;
    int64_t result = 0;
  };
  // Runs every request: as many as the ring holds through it (two entries each), the rest one
  // call at a time. Every descriptor is closed on return. A result of -ECANCELED: the read
  // never ran (the kernel refused the batch).
  void ReadAndCloseAll(std::span<ReadClose> reqs);

 private:
  IoRing(std::unique_ptr<io_uring> ring, unsigned depth);
  // Submits the `queued` requests and reaps the completion of each one the kernel took, through
  // `onDone(user_data, res)`. False when some were refused (the ring is then broken).
  template <class F>
  bool SubmitAndReap(unsigned queued, F&& onDone);

  std::unique_ptr<io_uring> ring_;
  unsigned depth_;
  bool broken_ = false;
};

}  // namespace tspot::platform
