#pragma once
// Whether two catalogue entries count as equal files. Used pair by pair where the catalogue's
// cached results cannot be trusted (files changed since the search); the group finder settles
// whole runs of equal size at once with the same rules (ContentClassifier).

#include <atomic>
#include <string>

#include "engine/CompareOptions.h"
#include "engine/SearchResult.h"

namespace tspot::engine {

// The name whose contents count for an entry: its Target, or its own path when the Target is
// empty (a shortcut or link that could not be resolved is compared as itself).
inline std::string ContentName(const FileRecord& f) {
  std::string target = f.Target();
  if (target.empty()) return f.Path();
  return target;  // moved, not copied (a conditional expression would copy it)
}

// True when `a` (the anchor) and `b` count as equal files, N1/N2 being their content names:
//  1. N2 must be an existing regular file (links followed), else false.
//  2. N1 and N2 are one file (same st_dev and st_ino): true without reading.
//  3. With "Same name", the name parts (after the last "/") must match ignoring case.
//  4. Both files are read in step and compared byte for byte over the compared range: the
//     recorded Size of `a`, cut to the "Compare first" limit. Equal only when both files hold
//     the whole range and every byte matches; a file that ended early, cannot be opened, is
//     not a regular file or fails to read makes the pair different. When `a`'s Size is -1
//     (unknown) the files are compared to their ends (still cut to the limit): then they must
//     also be of equal length.
// `stop`, when given and set, abandons the comparison (the result is then false).
bool IsEqual(const FileRecord& a, const FileRecord& b, const CompareOptions& opts,
             const std::atomic<bool>* stop = nullptr);

// The same for catalogue entries `index1` (the anchor) and `index2`.
bool IsEqual(const SearchResult& eng, const CompareOptions& opts, int index1, int index2);

// Compares exactly `bytes` bytes from the start of two open files, reading both in step with
// large buffers. False at the first difference, on a short read or error, or when stopped;
// `error`, when given, receives the errno value of a failed read (0 otherwise; EIO for a file
// that ended early); `failed`, when given, which file that was (1 or 2; 0 for none).
bool SameBytes(int fd1, int fd2, int64_t bytes, const std::atomic<bool>* stop, int* error = nullptr,
               int* failed = nullptr);

}  // namespace tspot::engine
