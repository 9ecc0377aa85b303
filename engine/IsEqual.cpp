/*
 * Settles whether two files count as equal, going from the cheapest test to the dearest. The
 * record-based IsEqual looks at existence, file identity and names before it takes two
 * descriptors, opens both files and works out how many bytes matter; SameBytes then reads that
 * range from both in step. The index-based form only checks its bounds and forwards. A false
 * result covers a difference, a failure and a stop alike.
 */
#include "engine/IsEqual.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/FileReader.h"
#include "platform/CaseFold.h"
#include "platform/DescriptorBudget.h"
#include "platform/FileSystem.h"

namespace tspot::engine {

bool SameBytes(int fd1, int fd2, int64_t bytes, const std::atomic<bool>* stop, int* error,
               int* failed) {
  if (error) *error = 0;
  if (failed) *failed = 0;
  if (bytes <= 0) return true;
  constexpr size_t kChunk = size_t{1} << 20;
  // A 300-byte range gets 300-byte buffers; one of 2.5 MiB is read in steps of 1, 1 and 0.5 MiB.
  const size_t chunk = bytes < static_cast<int64_t>(kChunk) ? static_cast<size_t>(bytes) : kChunk;
  std::unique_ptr<char[]> b1(new char[chunk]), b2(new char[chunk]);
  if (bytes > static_cast<int64_t>(kChunk)) {
    AdviseSequential(fd1);
    AdviseSequential(fd2);
  }
  for (int64_t off = 0; off < bytes;) {
    if (stop && stop->load(std::memory_order_relaxed)) return false;
    const size_t n =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunk), bytes - off));
    for (auto [fd, buf] : {std::pair{fd1, b1.get()}, std::pair{fd2, b2.get()}}) {
      const int64_t got = ReadAt(fd, buf, n, off);
      if (got == static_cast<int64_t>(n)) continue;
      // A short read sets no errno, so a file that ended early is reported as EIO.
      if (error) *error = got < 0 ? errno : EIO;
      if (failed) *failed = fd == fd1 ? 1 : 2;
      return false;
    }
    if (std::memcmp(b1.get(), b2.get(), n) != 0) return false;
    off += static_cast<int64_t>(n);
  }
  return true;
}

bool IsEqual(const FileRecord& a, const FileRecord& b, const CompareOptions& opts,
             const std::atomic<bool>* stop) {
  const std::string n1 = ContentName(a);
  const std::string n2 = ContentName(b);
  auto st2 = platform::Stat(n2);
  if (!st2 || !S_ISREG(st2->st_mode)) return false;
  // A failed look at the first file is not decisive here: it only rules out the same-file
  // shortcut, and the later steps decide.
  auto st1 = platform::Stat(n1);
  if (st1 && S_ISREG(st1->st_mode) && platform::IdOf(*st1) == platform::IdOf(*st2)) return true;
  if (opts.sameName && !platform::EqualsIgnoreCase(platform::BaseName(n1), platform::BaseName(n2)))
    return false;

  // Two descriptors from the process's budget; a lack of descriptors is waited out, never
  // taken for a difference.
  platform::DescriptorLease lease(platform::ProcessDescriptors(), 2, 2, stop);
  if (lease.count() == 0) return false;  // stopped
  struct stat o1, o2;
  Fd f1 = OpenForReadingWaiting(n1, o1, nullptr, stop);
  if (!f1.ok()) return false;
  Fd f2 = OpenForReadingWaiting(n2, o2, nullptr, stop);
  if (!f2.ok()) return false;

  int64_t range;
  if (a.Size >= 0) {
    range = ComparedRange(a.Size, opts.limit);
    // Both must still hold the whole range (a shorter file ended early).
    if (o1.st_size < range || o2.st_size < range) return false;
  } else {
    // Size unknown: to the ends of both files, or to the limit when both reach it.
    const int64_t s1 = o1.st_size, s2 = o2.st_size;
    // With a limit of 100, sizes 150 and 300 are compared over 100 bytes; sizes 50 and 300 count
    // as different at once, since the shorter file ends inside the limit.
    if (opts.limit >= 0 && s1 >= opts.limit && s2 >= opts.limit) {
      range = opts.limit;
    } else {
      if (s1 != s2) return false;
      range = s1;
    }
  }
  return SameBytes(f1.get(), f2.get(), range, stop);
}

bool IsEqual(const SearchResult& eng, const CompareOptions& opts, int index1, int index2) {
  const auto n = static_cast<int>(eng.FileRecords.size());
  if (index1 < 0 || index2 < 0 || index1 >= n || index2 >= n) return false;
  return IsEqual(eng.FileRecords[static_cast<size_t>(index1)],
                 eng.FileRecords[static_cast<size_t>(index2)], opts);
}

}  // namespace tspot::engine
