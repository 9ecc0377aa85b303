#include "platform/Dedupe.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "platform/UniqueFd.h"

namespace tspot::platform {

namespace {

// Btrfs takes at most 16 MiB in one request; other file systems may take more but answer with
// what they did, so every reply is read for the bytes shared.
constexpr uint64_t kRequest = uint64_t{16} << 20;

int Dedupe(int src, uint64_t offset, uint64_t length, int dest, uint64_t* done, bool* differs) {
  // One request with one destination: the header and the info entry that follows it.
  alignas(file_dedupe_range) unsigned char
      buf[sizeof(file_dedupe_range) + sizeof(file_dedupe_range_info)] = {};
  auto* range = reinterpret_cast<file_dedupe_range*>(buf);
  auto* info = reinterpret_cast<file_dedupe_range_info*>(buf + sizeof(file_dedupe_range));
  range->src_offset = offset;
  range->src_length = length;
  range->dest_count = 1;
  info->dest_fd = dest;
  info->dest_offset = offset;
  if (::ioctl(src, FIDEDUPERANGE, range) != 0) return errno;
  if (info->status < 0) return -info->status;
  *differs = info->status == FILE_DEDUPE_RANGE_DIFFERS;
  *done = info->bytes_deduped;
  return 0;
}

// The data extents of an open file as (logical, physical, length) triples, in order.
struct Extent {
  uint64_t logical, physical, length;
  bool operator==(const Extent&) const = default;
};

// The data extents of an open file. False when the map cannot be read, or some data has no
// shareable location (`inlineData` tells whether it is stored inline in metadata).
bool ExtentsOf(int fd, std::vector<Extent>& out, bool* inlineData = nullptr) {
  constexpr uint32_t kBatch = 256;
  const size_t bytes = sizeof(fiemap) + kBatch * sizeof(fiemap_extent);
  std::unique_ptr<char[]> buf(new char[bytes]);
  uint64_t start = 0;
  for (;;) {
    auto* map = reinterpret_cast<fiemap*>(buf.get());
    *map = fiemap{};
    map->fm_start = start;
    map->fm_length = FIEMAP_MAX_OFFSET - start;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = kBatch;
    if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0) return false;
    if (map->fm_mapped_extents == 0) return true;
    for (uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
      const fiemap_extent& e = map->fm_extents[i];
      // Data not yet on disk or inline in metadata has no shareable location.
      if (e.fe_flags & (FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DATA_INLINE)) {
        if (inlineData) *inlineData = (e.fe_flags & FIEMAP_EXTENT_DATA_INLINE) != 0;
        return false;
      }
      out.push_back({e.fe_logical, e.fe_physical, e.fe_length});
      if (e.fe_flags & FIEMAP_EXTENT_LAST) return true;
      start = e.fe_logical + e.fe_length;
    }
  }
}

}  // namespace

int ShareExtents(const std::string& src, const std::string& dest, int64_t* shared) {
  if (shared) *shared = 0;
  UniqueFd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.ok()) return errno;
  // The kernel wants the destination open for writing unless the caller owns it or is
  // privileged; read-only is enough then, and keeps a file the process may not write intact.
  UniqueFd out(::open(dest.c_str(), O_RDWR | O_CLOEXEC));
  if (!out.ok()) out = UniqueFd(::open(dest.c_str(), O_RDONLY | O_CLOEXEC));
  if (!out.ok()) return errno;
  struct stat a, b;
  if (::fstat(in.get(), &a) != 0 || ::fstat(out.get(), &b) != 0) return errno;
  if (!S_ISREG(a.st_mode) || !S_ISREG(b.st_mode)) return EINVAL;
  if (a.st_size != b.st_size) return EINVAL;
  const uint64_t size = static_cast<uint64_t>(a.st_size);
  for (uint64_t offset = 0; offset < size;) {
    uint64_t done = 0;
    bool differs = false;
    const uint64_t length = size - offset < kRequest ? size - offset : kRequest;
    if (int err = Dedupe(in.get(), offset, length, out.get(), &done, &differs)) return err;
    if (differs) return kRangeDiffers;
    if (done == 0) return EIO;  // no progress: never loop for ever
    offset += done;
    if (shared) *shared += static_cast<int64_t>(done);
  }
  return 0;
}

int DedupeSupport(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.ok()) return errno;
  uint64_t done = 0;
  bool differs = false;
  return Dedupe(fd.get(), 0, 0, fd.get(), &done, &differs);
}

ShareGain SharingGain(const std::string& src, const std::string& dest) {
  ShareGain gain;
  UniqueFd fs(::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  UniqueFd fd(::open(dest.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fs.ok() || !fd.ok()) return gain;
  std::vector<Extent> es, ed;
  bool inlineSrc = false, inlineDest = false;
  const bool readSrc = ExtentsOf(fs.get(), es, &inlineSrc);
  const bool readDest = ExtentsOf(fd.get(), ed, &inlineDest);
  if (inlineSrc || inlineDest) {
    gain.known = gain.inlineData = true;
    return gain;
  }
  if (!readSrc || !readDest) return gain;
  gain.known = true;
  // The physical ranges of src, sorted and merged, then each extent of dest less its overlap
  // with them.
  std::vector<std::pair<uint64_t, uint64_t>> held;
  for (const Extent& e : es) held.emplace_back(e.physical, e.physical + e.length);
  std::sort(held.begin(), held.end());
  std::vector<std::pair<uint64_t, uint64_t>> merged;
  for (const auto& r : held) {
    if (!merged.empty() && r.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, r.second);
    else
      merged.push_back(r);
  }
  for (const Extent& e : ed) {
    const uint64_t from = e.physical, to = e.physical + e.length;
    uint64_t overlap = 0;
    for (const auto& [a, b] : merged)
      if (a < to && b > from) overlap += std::min(b, to) - std::max(a, from);
    gain.data += static_cast<int64_t>(e.length);
    gain.unshared += static_cast<int64_t>(e.length - overlap);
  }
  return gain;
}

bool SharesExtents(const std::string& a, const std::string& b) {
  UniqueFd fa(::open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  UniqueFd fb(::open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fa.ok() || !fb.ok()) return false;
  std::vector<Extent> ea, eb;
  if (!ExtentsOf(fa.get(), ea) || !ExtentsOf(fb.get(), eb)) return false;
  return !ea.empty() && ea == eb;
}

}  // namespace tspot::platform
