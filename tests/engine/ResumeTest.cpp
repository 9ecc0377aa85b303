// A cancelled search keeps what it read: the digests of the files it read whole are written
// to the contents cache, and the next search of the same folders takes them from there
// instead of reading those files again. Told by the result's counters, not by a clock.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/ContentsCache.h"
#include "engine/Search.h"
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

// Cancels the search once `after` groups were found, as the window's Cancel or the console's
// Ctrl+C does (through CancelRequested, between runs).
struct CancelAfter : SearchObserver {
  explicit CancelAfter(int groups) : after(groups) {}
  void GroupFound(const SearchResult&, size_t) override { ++found; }
  bool CancelRequested() override { return found >= after; }
  int after;
  int found = 0;
};

TEST(Resume, ASearchAfterACancelledOneReadsOnlyWhatWasLeft) {
  CacheHome home;
  const std::string base = CacheableBase();
  if (base.empty()) GTEST_SKIP() << "no temporary folder the cache keeps digests for";
  TempDir t(base);
  // Pairs of equal files, each pair of a size of its own (one run of equal size, one group):
  // large enough to be read in step, whole, each leaving its digest.
  constexpr int kPairs = 24;
  for (int i = 0; i < kPairs; ++i) {
    const std::string bytes(static_cast<size_t>((96 << 10) + i), static_cast<char>('a' + i % 26));
    t.write("a/f" + std::to_string(i), bytes);
    t.write("b/f" + std::to_string(i), bytes);
  }
  // Files changed less than kSettle before a search are not recorded.
  std::this_thread::sleep_for(std::chrono::nanoseconds(ContentsCache::kSettle) +
                              std::chrono::milliseconds(200));

  constexpr int kFoundBeforeCancel = 6;
  WholeSearch<CancelAfter> cancelled(kFoundBeforeCancel);
  cancelled.opts.UseCache = true;
  cancelled.Run({t.path()});
  ASSERT_TRUE(cancelled.eng.Cancelled);
  EXPECT_EQ(cancelled.eng.GroupsRecorded, kFoundBeforeCancel);
  EXPECT_EQ(cancelled.eng.CachedDigestCount, 0);

  WholeSearch<> plain;
  plain.opts.UseCache = false;
  plain.Run({t.path()});
  ASSERT_EQ(plain.eng.GroupsRecorded, kPairs);

  WholeSearch<> resumed;
  resumed.opts.UseCache = true;
  resumed.Run({t.path()});
  EXPECT_FALSE(resumed.eng.Cancelled);
  EXPECT_EQ(resumed.Groups(), plain.Groups());
  // Every file of the groups found before the cancel (and of any run the workers had read
  // ahead) comes from the cache; only the others are opened.
  EXPECT_GE(resumed.eng.CachedDigestCount, 2 * kFoundBeforeCancel);
  EXPECT_LE(resumed.eng.OpenedFileCount, 2 * kPairs - resumed.eng.CachedDigestCount);
  // Each file of the resumed search was either taken from the cache or opened, never both (the
  // search without the cache in between recorded nothing).
  EXPECT_EQ(resumed.eng.OpenedFileCount + resumed.eng.CachedDigestCount, 2 * kPairs);
}

}  // namespace
