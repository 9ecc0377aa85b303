// The comparison under a limit on open files lower than the number of files of one size:
// every group is still found, and nothing is reported unreadable.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "engine/ContentClassifier.h"
#include "platform/DescriptorBudget.h"
#include "tests/engine/CatalogueFixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::engine;
using tspot::platform::DescriptorBudget;
using tspot::test::Catalogue;
using tspot::test::Entry;
using tspot::test::TempDir;

constexpr int kPairs = 30;
constexpr rlim_t kLimit = 32;  // far fewer than the 60 files of one size

// Lowers the soft limit on open files for the life of the object.
class LowFileLimit {
 public:
  explicit LowFileLimit(rlim_t soft) {
    ok_ = ::getrlimit(RLIMIT_NOFILE, &saved_) == 0;
    rlimit low = saved_;
    low.rlim_cur = soft;
    ok_ = ok_ && ::setrlimit(RLIMIT_NOFILE, &low) == 0;
  }
  ~LowFileLimit() {
    if (ok_) ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  bool ok_ = false;
};

struct Size {
  const char* what;
  size_t bytes;
  size_t tagAt;  // where the pairs differ
};
const Size kSizes[] = {
    // The first stage splits the run into pairs, which later stages read again.
    {"small files, read whole", 4096, 0},
    {"large files, head, tail and lockstep", 70 * 1024, 0},
    // Head and tail alike: all of them are read in step, more than can be open at once.
    {"large files differing in the middle", 70 * 1024, 35 * 1024},
};

// Pairs of equal files, every pair with other bytes, all of one size: one run of 2 * kPairs.
void AddPairs(const TempDir& t, Catalogue& cat, const Size& s) {
  for (int p = 0; p < kPairs; ++p) {
    std::string body(s.bytes, 'x');
    const std::string tag = std::to_string(p) + "#";
    body.replace(s.tagAt, tag.size(), tag);
    cat.Add(Entry(t.write("a" + std::to_string(p), body)));
    cat.Add(Entry(t.write("b" + std::to_string(p), body)));
  }
}

// The process's budget was taken from the limit before it was lowered: the workers run into
// EMFILE and must wait for descriptors rather than drop files.
TEST(DescriptorLimit, GroupFinderFindsEveryPair) {
  (void)tspot::platform::ProcessDescriptors();
  for (const Size& s : kSizes) {
    SCOPED_TRACE(s.what);
    TempDir t;
    Catalogue cat;
    AddPairs(t, cat, s);
    std::vector<int> captions;
    {
      LowFileLimit limit(kLimit);
      ASSERT_TRUE(limit.ok());
      captions = cat.FindAll();
    }
    EXPECT_EQ(captions.size(), static_cast<size_t>(kPairs));
    EXPECT_EQ(cat.eng.FilesInGroups, 2 * kPairs);
    EXPECT_TRUE(cat.eng.Unreadable.empty());
  }
}

// A classifier whose budget comes from the lowered limit keeps within it.
TEST(DescriptorLimit, ClassifierWithinBudgetFromLimit) {
  for (const Size& s : kSizes) {
    SCOPED_TRACE(s.what);
    TempDir t;
    Catalogue cat;
    AddPairs(t, cat, s);
    tspot::engine::Run run;
    run.size = static_cast<int64_t>(s.bytes);
    for (size_t k = 0; k < cat.eng.FileRecords.size(); ++k) {
      const FileRecord& f = cat.eng.FileRecords[k];
      RunItem& item = run.items.emplace_back();
      item.index = static_cast<int>(k);
      item.name = f.Path();
      item.scanId = f.Id;
      item.scanMTime = f.MTime;
    }
    std::vector<ItemOutcome> out;
    {
      LowFileLimit limit(kLimit);
      ASSERT_TRUE(limit.ok());
      DescriptorBudget budget(DescriptorBudget::FromLimit());
      EXPECT_LT(budget.total(), static_cast<size_t>(kLimit));
      std::atomic<bool> cancel{false};
      ContentClassifier c(cancel, nullptr, budget, budget.total());
      ASSERT_TRUE(c.Classify(run, out));
    }
    ASSERT_EQ(out.size(), run.items.size());
    for (size_t k = 0; k < out.size(); k += 2) {
      EXPECT_GE(out[k].cls, 0) << k;
      EXPECT_EQ(out[k].cls, out[k + 1].cls) << k;
      if (k + 2 < out.size()) {
        EXPECT_NE(out[k].cls, out[k + 2].cls) << k;
      }
      EXPECT_EQ(out[k].err, 0);
    }
  }
}

// Slots taken to hold folders open (a saving, not a need) never take the budget's last half,
// nor anything of a small budget, and never wait.
TEST(DescriptorLimit, SpareSlotsLeaveTheWorkRoom) {
  DescriptorBudget small(DescriptorBudget::kSpareAbove - 1);
  EXPECT_EQ(small.TakeSpare(10), 0u);
  DescriptorBudget budget(1000);
  EXPECT_EQ(budget.TakeSpare(10000), 500u);
  EXPECT_EQ(budget.TakeSpare(10), 10u);
  EXPECT_EQ(budget.Acquire(490, 490), 490u);  // what the work may still take at once
  EXPECT_EQ(budget.TakeSpare(10), 0u);
  budget.Release(490 + 510);
  EXPECT_EQ(budget.TakeSpare(10000), 500u);
}

}  // namespace
