#pragma once
// Sharing the data blocks of equal files on file systems with copy-on-write extents (Btrfs,
// XFS with reflink, bcachefs, ...), through the kernel's dedupe request: the kernel locks both
// ranges, compares their bytes itself and shares the blocks only where they are equal, so a
// file changed since it was compared is never touched. The files keep their names, owners,
// times and independence: writing to one afterwards gives it its own blocks again.

#include <cstdint>
#include <string>

namespace tspot::platform {

// Returned by ShareExtents when the kernel found the bytes different (not an errno value).
inline constexpr int kRangeDiffers = 0x10000;

// Shares the whole contents of the file `dest` with those of `src` (equal sizes required), in
// requests the kernel accepts (it caps one request), to the end of the file. Returns 0 when
// every byte is shared; kRangeDiffers when the kernel found a difference (the ranges before it
// may be shared already, which loses nothing: their bytes were equal); else an errno value
// (EOPNOTSUPP where the file system cannot share, EXDEV across file systems, EINVAL for sizes
// that differ). `shared`, when given, receives the bytes the kernel reported as shared.
int ShareExtents(const std::string& src, const std::string& dest, int64_t* shared = nullptr);

// 0 when the file system holding the regular file `path` takes dedupe requests (asked with an
// empty request), else the errno value of the refusal (EOPNOTSUPP, or why it cannot be opened).
int DedupeSupport(const std::string& path);

// What sharing the data of `dest` with that of `src` can free, read from the file systems'
// extent maps (FS_IOC_FIEMAP).
struct ShareGain {
  bool known = false;       // both maps could be read
  bool inlineData = false;  // data of either file is stored inline in metadata: not shareable
  int64_t data = 0;         // bytes of `dest` held in data extents (holes hold nothing)
  int64_t unshared = 0;     // of those, the bytes in no extent of `src`: held twice
};
ShareGain SharingGain(const std::string& src, const std::string& dest);

// True when the two files' data already lie in the same physical extents over their whole
// length (the file system's extent maps, FS_IOC_FIEMAP): sharing them again frees nothing.
// False when they do not, or when the maps cannot be read.
bool SharesExtents(const std::string& a, const std::string& b);

}  // namespace tspot::platform
