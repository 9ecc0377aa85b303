// The contents cache's read-ahead: the entries of exactly the files handed to it are read, in
// one merge with the table's index, whatever the spread of their inodes; entries of other
// files of the same file system stay in the file; an entry whose file changed since, or that
// is damaged, is not taken.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/CacheReadAhead.h"
#include "engine/CancelFlag.h"
#include "engine/ContentsCache.h"
#include "engine/IsEqual.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemIdentity.h"
#include "tests/support/CacheHome.h"
#include "tests/support/TempDir.h"
#include "tests/support/WholeSearch.h"

namespace {

using namespace tspot::engine;
using tspot::test::CacheableBase;
using tspot::test::CacheHome;
using tspot::test::TempDir;
using tspot::test::WholeSearch;

void Exec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close_v2(db);
}

CachedFile Cached(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {tspot::platform::IdOf(st), st.st_size, tspot::platform::MTimeNs(st),
          tspot::platform::CTimeNs(st)};
}

// `count` pairs of equal files of a size of their own under `folder`: a search reads every
// one whole and leaves its digest in the cache.
std::vector<std::string> MakePairs(const TempDir& t, const std::string& folder, int count,
                                   int sizeFrom) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    const std::string bytes(static_cast<size_t>(sizeFrom + i), static_cast<char>('a' + i % 26));
    for (const char* copy : {"x", "y"})
      files.push_back(t.write(folder + "/" + std::to_string(i) + copy, bytes));
  }
  return files;
}

void SearchWithCache(const std::string& root) {
  WholeSearch<> s;
  s.opts.UseCache = true;
  s.Run({root});
}

// Reads ahead the entries of `wanted`, (index, file) pairs, put in the table's order as the
// group finder hands them; `path` names a file of their file system, and `indexes` is the
// number of the search's files. True when the pass was made.
bool ReadAhead(ContentsCache& cache, const std::string& path,
               std::vector<std::pair<size_t, CachedFile>> wanted, size_t indexes) {
  std::stable_sort(wanted.begin(), wanted.end(), [](const auto& a, const auto& b) {
    return static_cast<int64_t>(a.second.id.ino) < static_cast<int64_t>(b.second.id.ino);
  });
  size_t at = 0;
  return cache.ReadAhead(Cached(path).id.dev, path, wanted.size(), indexes,
                         [&](CachedFile& f, size_t& index) {
                           if (at == wanted.size()) return false;
                           index = wanted[at].first;
                           f = wanted[at++].second;
                           return true;
                         });
}

// The same, each file's index its place in `wanted`.
bool ReadAhead(ContentsCache& cache, const std::string& path,
               const std::vector<CachedFile>& wanted) {
  std::vector<std::pair<size_t, CachedFile>> numbered;
  for (size_t k = 0; k < wanted.size(); ++k) numbered.emplace_back(k, wanted[k]);
  return ReadAhead(cache, path, numbered, wanted.size());
}

bool Has(ContentsCache::Reader& reader, const CachedFile& f, size_t index,
         const std::string& path) {
  bool stale = false;
  return reader.Find(f, index, path, stale).has_value();
}

void LetSettle() {
  std::this_thread::sleep_for(std::chrono::nanoseconds(ContentsCache::kSettle) +
                              std::chrono::milliseconds(200));
}

}  // namespace

// Two trees of one file system in the cache; a read-ahead of the first tree's files takes only
// its own entries: the other tree's files are found neither in memory nor, the file system
// having been read ahead, in the file, though the cache holds them.
TEST(ContentsCacheReadAhead, ReadsTheEntriesOfTheFilesHandedToItOnly) {
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  const std::vector<std::string> mine = MakePairs(t, "mine", 10, 100);
  const std::vector<std::string> other = MakePairs(t, "other", 10, 500);
  LetSettle();
  SearchWithCache(t / "mine");
  SearchWithCache(t / "other");

  auto cache = ContentsCache::Open(home.File());
  ASSERT_TRUE(cache);
  std::vector<CachedFile> wanted;
  for (const std::string& p : mine) wanted.push_back(Cached(p));
  ASSERT_TRUE(ReadAhead(*cache, mine.front(), wanted));
  auto reader = cache->NewReader();
  ASSERT_TRUE(reader);
  for (size_t k = 0; k < mine.size(); ++k) EXPECT_TRUE(Has(*reader, Cached(mine[k]), k, mine[k]));
  // Indexes past those handed out.
  for (size_t k = 0; k < other.size(); ++k) {
    EXPECT_FALSE(Has(*reader, Cached(other[k]), mine.size() + k, other[k])) << other[k];
  }
  reader.reset();
  cache->Close();

  // Without a read-ahead the other tree's entries are looked up in the file, one by one.
  cache = ContentsCache::Open(home.File());
  reader = cache->NewReader();
  for (const std::string& p : other) EXPECT_TRUE(Has(*reader, Cached(p), 0, p)) << p;
}

// Whatever the spread of the wanted inodes among those the cache holds (every one, one in a
// few, runs far apart, the first and last alone, a hard link's inode twice), exactly the
// wanted entries are found: the pass steps over short gaps and searches the index anew past
// long ones.
TEST(ContentsCacheReadAhead, FindsTheWantedInodesWhateverTheirSpread) {
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  std::vector<std::string> files = MakePairs(t, "all", 100, 10);
  // In inode order, and the link made to the eighth of that order (inodes need not follow the
  // order the files were made in).
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return Cached(a).id.ino < Cached(b).id.ino;
  });
  ASSERT_EQ(::link(files[7].c_str(), (t / "all/link").c_str()), 0);
  LetSettle();
  SearchWithCache(t.path());
  const size_t n = files.size();
  const std::vector<std::pair<const char*, std::function<bool(size_t)>>> spreads = {
      {"every one", [](size_t) { return true; }},
      {"one in three", [](size_t k) { return k % 3 == 0; }},
      {"one in forty", [](size_t k) { return k % 40 == 5; }},
      {"two runs far apart", [](size_t k) { return k < 10 || (k >= 150 && k < 170); }},
      {"first and last", [n](size_t k) { return k == 0 || k == n - 1; }},
      {"none", [](size_t) { return false; }},
  };
  for (const auto& [name, wants] : spreads) {
    SCOPED_TRACE(name);
    auto cache = ContentsCache::Open(home.File());
    ASSERT_TRUE(cache);
    // Every file takes its index; the link the last.
    std::vector<std::pair<size_t, CachedFile>> wanted;
    for (size_t k = 0; k < n; ++k)
      if (wants(k)) wanted.emplace_back(k, Cached(files[k]));
    const std::string link = t / "all/link";
    if (wants(7)) wanted.emplace_back(n, Cached(link));  // the same inode again
    ASSERT_TRUE(ReadAhead(*cache, files.front(), wanted, n + 1));
    auto reader = cache->NewReader();
    ASSERT_TRUE(reader);
    for (size_t k = 0; k < n; ++k)
      EXPECT_EQ(Has(*reader, Cached(files[k]), k, files[k]), wants(k)) << k;
    EXPECT_EQ(Has(*reader, Cached(link), n, link), wants(7));
    reader.reset();
    cache->Close();
  }
}

// An entry whose file changed since (its times or size), one whose check fails, one whose
// digest has the wrong length: none is taken, the rest are.
TEST(ContentsCacheReadAhead, TakesNoEntryOfAChangedFileNorADamagedOne) {
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  const std::vector<std::string> files = MakePairs(t, "all", 5, 100);
  LetSettle();
  SearchWithCache(t.path());
  const std::string& checkFails = files[0];
  const std::string& shortDigest = files[1];
  const std::string ino0 = std::to_string(Cached(checkFails).id.ino);
  const std::string ino1 = std::to_string(Cached(shortDigest).id.ino);
  Exec(home.File(), "UPDATE contents SET row_check = row_check + 1 WHERE ino = " + ino0 +
                        "; UPDATE contents SET digest = zeroblob(8) WHERE ino = " + ino1);

  auto cache = ContentsCache::Open(home.File());
  ASSERT_TRUE(cache);
  std::vector<CachedFile> wanted;
  for (const std::string& p : files) wanted.push_back(Cached(p));
  CachedFile& newer = wanted[2];  // as a scan after an edit would see it
  newer.mtime += 1;
  CachedFile& longer = wanted[3];
  longer.size += 1;
  const std::vector<CachedFile> asScanned = wanted;
  ASSERT_TRUE(ReadAhead(*cache, files.front(), wanted));
  auto reader = cache->NewReader();
  ASSERT_TRUE(reader);
  for (size_t k = 0; k < files.size(); ++k)
    EXPECT_EQ(Has(*reader, asScanned[k], k, files[k]), k >= 4) << files[k];
}

// A file system the cache holds nothing of yet: the pass succeeds and finds nothing.
TEST(ContentsCacheReadAhead, AFileSystemNewToTheCacheHasNothing) {
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  const std::vector<std::string> files = MakePairs(t, "all", 3, 100);
  auto cache = ContentsCache::Open(home.File());
  ASSERT_TRUE(cache);
  std::vector<CachedFile> wanted;
  for (const std::string& p : files) wanted.push_back(Cached(p));
  EXPECT_TRUE(ReadAhead(*cache, files.front(), wanted));
  auto reader = cache->NewReader();
  ASSERT_TRUE(reader);
  for (size_t k = 0; k < files.size(); ++k)
    EXPECT_FALSE(Has(*reader, Cached(files[k]), k, files[k]));
}

// Entries last seen more than a day ago are found stale by the look-ups of a search and
// renewed: the renewal names the entry by its key and its check.
TEST(ContentsCacheReadAhead, StaleEntriesFoundAreRenewed) {
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  const std::vector<std::string> files = MakePairs(t, "all", 5, 100);
  LetSettle();
  SearchWithCache(t.path());
  Exec(home.File(), "UPDATE contents SET last_seen = last_seen - 2 * 86400");
  SearchWithCache(t.path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(home.File().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT count(*) FROM contents WHERE last_seen > "
                               "CAST(strftime('%s', 'now') AS INTEGER) - 3600",
                               -1, &s, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(s, 0), static_cast<int64_t>(files.size()));
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
}

// A hard-linked file whose two names the scan saw with other times (it changed between the
// two looks): its entry is taken for neither name, whichever the pass meets first.
TEST(ContentsCacheReadAhead, AFileChangedBetweenTheScansOfItsNamesIsNotTaken) {
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  const std::vector<std::string> files = MakePairs(t, "all", 3, 100);
  const std::string link = t / "all/link";
  ASSERT_EQ(::link(files[0].c_str(), link.c_str()), 0);
  LetSettle();
  SearchWithCache(t.path());

  CachedFile later = Cached(link);
  later.mtime += 1;
  for (bool linkFirst : {false, true}) {
    SCOPED_TRACE(linkFirst ? "the later name first" : "the later name second");
    auto cache = ContentsCache::Open(home.File());
    ASSERT_TRUE(cache);
    std::vector<std::pair<size_t, CachedFile>> wanted;
    if (linkFirst) wanted.emplace_back(files.size(), later);
    for (size_t k = 0; k < files.size(); ++k) wanted.emplace_back(k, Cached(files[k]));
    if (!linkFirst) wanted.emplace_back(files.size(), later);
    ASSERT_TRUE(ReadAhead(*cache, files.front(), wanted, files.size() + 1));
    auto reader = cache->NewReader();
    ASSERT_TRUE(reader);
    EXPECT_FALSE(Has(*reader, Cached(files[0]), 0, files[0]));
    EXPECT_FALSE(Has(*reader, later, files.size(), link));
    for (size_t k = 1; k < files.size(); ++k)
      EXPECT_TRUE(Has(*reader, Cached(files[k]), k, files[k]));
    reader.reset();
    cache->Close();
  }
}

// The files of a search handed to the cache in many slices of their inode range: every entry
// is found, as in one pass.
TEST(ContentsCacheReadAhead, SlicesOfTheInodeRangeFindEveryEntry) {
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  const std::vector<std::string> files = MakePairs(t, "all", 40, 10);
  LetSettle();
  SearchWithCache(t.path());

  WholeSearch<> s;  // the sorted catalogue of a search, without the cache
  s.Run({t.path()});
  auto cache = ContentsCache::Open(home.File());
  ASSERT_TRUE(cache);
  CancelFlag cancel(s.observer);
  ReadCacheAhead(s.eng, *cache, cancel, /*sliceFiles=*/3);
  auto reader = cache->NewReader();
  ASSERT_TRUE(reader);
  // Every file of the catalogue, by its index there.
  const auto& records = s.eng.FileRecords;
  ASSERT_EQ(records.size(), files.size());
  for (size_t k = 0; k < records.size(); ++k) {
    const std::string p = ContentName(records[k]);
    EXPECT_TRUE(Has(*reader, Cached(p), k, p)) << p;
  }
}
