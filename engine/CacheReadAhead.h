#pragma once
// The contents cache's entries of the files a comparison will look up, read ahead of it.

#include "engine/CancelFlag.h"
#include "engine/ContentsCache.h"
#include "engine/SearchResult.h"

namespace tspot::engine {

// Hands the cache (ContentsCache::ReadAhead), file system by file system, the files of the
// sorted catalogue that the group finder will look up: those of its runs of two or more
// entries of equal size. Their (inode, entry) pairs are sorted once, 16 bytes per file, and
// freed before the comparison starts. Stops early on cancel (the cache then holds part of
// them, and a look-up that finds nothing reads the file, as it would without the cache).
void ReadCacheAhead(const SearchResult& eng, ContentsCache& cache, CancelFlag& cancel);

}  // namespace tspot::engine
