#include "platform/IoRing.h"

#include <fcntl.h>
#include <liburing.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tspot::platform {

std::unique_ptr<IoRing> IoRing::Make(unsigned depth) {
  auto ring = std::make_unique<io_uring>();
  // Completions are run when this thread asks for them, not by interrupting it; older kernels
  // reject the flags, and get a plain ring.
  io_uring_params p{};
  p.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_COOP_TASKRUN;
  if (io_uring_queue_init_params(depth, ring.get(), &p) < 0) {
    p = io_uring_params{};
    if (io_uring_queue_init_params(depth, ring.get(), &p) < 0) return nullptr;
  }
  return std::unique_ptr<IoRing>(new IoRing(std::move(ring), depth));
}

IoRing::IoRing(std::unique_ptr<io_uring> ring, unsigned depth)
    : ring_(std::move(ring)), depth_(depth) {}

IoRing::~IoRing() {
  io_uring_queue_exit(ring_.get());
}

template <class F>
bool IoRing::SubmitAndReap(unsigned queued, F&& onDone) {
  // Each request the kernel takes completes exactly once; all of them are reaped before
  // returning, so that none outlives the buffers and descriptors it names. Requests it did not
  // take stay in the submission queue: the ring is marked broken and never submits again, so
  // they never run.
  unsigned submitted = 0;
  while (submitted < queued) {
    int r = submitted == 0 ? io_uring_submit_and_wait(ring_.get(), queued)
                           : io_uring_submit(ring_.get());
    if (r == -EINTR) continue;
    if (r <= 0) {
      broken_ = true;
      break;
    }
    submitted += static_cast<unsigned>(r);
  }
  for (unsigned reaped = 0; reaped < submitted;) {
    io_uring_cqe* cqe = nullptr;
    int w = io_uring_wait_cqe(ring_.get(), &cqe);
    if (w == -EINTR) continue;
    if (w < 0) {  // cannot happen with requests in flight; stop rather than spin
      broken_ = true;
      break;
    }
    onDone(io_uring_cqe_get_data64(cqe), cqe->res);
    io_uring_cqe_seen(ring_.get(), cqe);
    ++reaped;
  }
  return !broken_;
}

bool IoRing::OpenAll(std::span<const char* const> paths, int flags, std::span<int> result,
                     std::span<const int> folders) {
  const size_t n = std::min(paths.size(), result.size());
  std::fill(result.begin(), result.end(), -ECANCELED);
  if (broken_) return false;
  unsigned queued = 0;
  for (size_t i = 0; i < n; ++i) {
    io_uring_sqe* sqe = io_uring_get_sqe(ring_.get());
    if (!sqe) break;  // past depth(): left -ECANCELED
    io_uring_prep_openat(sqe, i < folders.size() ? folders[i] : AT_FDCWD, paths[i], flags, 0);
    io_uring_sqe_set_data64(sqe, i);
    ++queued;
  }
  return SubmitAndReap(queued, [&](uint64_t i, int res) { result[i] = res; });
}

void IoRing::ReadAndCloseAll(std::span<ReadClose> reqs) {
  constexpr uint64_t kClose = uint64_t{1} << 63;
  size_t queuedReqs = 0;
  unsigned queued = 0;
  for (ReadClose& q : reqs) q.result = -ECANCELED;
  if (!broken_) {
    for (; queuedReqs < reqs.size() && io_uring_sq_space_left(ring_.get()) >= 2; ++queuedReqs) {
      ReadClose& q = reqs[queuedReqs];
      io_uring_sqe* rd = io_uring_get_sqe(ring_.get());
      io_uring_prep_read(rd, q.fd, q.dst, static_cast<unsigned>(q.len),
                         static_cast<uint64_t>(q.offset));
      io_uring_sqe_set_data64(rd, queuedReqs);
      // A hard link: the close follows the read however the read ended.
      rd->flags |= IOSQE_IO_HARDLINK;
      io_uring_sqe* cl = io_uring_get_sqe(ring_.get());
      io_uring_prep_close(cl, q.fd);
      io_uring_sqe_set_data64(cl, queuedReqs | kClose);
      queued += 2;
    }
  }
  // A close that ran has released the descriptor, whatever it reports; one that never ran
  // (not taken by the kernel, or cancelled) leaves it to be closed here.
  std::vector<bool> closed(queuedReqs, false);
  SubmitAndReap(queued, [&](uint64_t data, int res) {
    const size_t i = static_cast<size_t>(data & ~kClose);
    if (data & kClose)
      closed[i] = res != -ECANCELED;
    else
      reqs[i].result = res;
  });
  for (size_t i = 0; i < queuedReqs; ++i)
    if (!closed[i]) ::close(reqs[i].fd);
  // Requests the ring could not take: the same work, one call at a time.
  for (size_t i = queuedReqs; i < reqs.size(); ++i) {
    ReadClose& q = reqs[i];
    ssize_t r;
    do {
      r = ::pread(q.fd, q.dst, q.len, static_cast<off_t>(q.offset));
    } while (r < 0 && errno == EINTR);
    q.result = r < 0 ? -errno : r;
    ::close(q.fd);
  }
}

}  // namespace tspot::platform
