#pragma once
// The contents cache's entries of the files a comparison will look up, read ahead of it.

#include <cstddef>

#include "engine/CancelFlag.h"
#include "engine/ContentsCache.h"
#include "engine/SearchResult.h"

namespace tspot::engine {

// Hands the cache (ContentsCache::ReadAhead), file system by file system, the files of the
// sorted catalogue that the group finder will look up: those of its runs of two or more
// entries of equal size, in the order of their inodes. Their (inode, entry) pairs are made and
// sorted a slice of the inode range at a time, so that a few MiB of them are alive at once
// whatever the size of the search, and all are freed before the comparison starts. Stops early on
// cancel (the cache then holds part of them, and a look-up that finds nothing reads the file, as it
// would without the cache).
// `sliceFiles`: the files of a slice at least (a test's small slices).
void ReadCacheAhead(const SearchResult& eng, ContentsCache& cache, CancelFlag& cancel,
                    size_t sliceFiles = size_t{1} << 18);

}  // namespace tspot::engine
