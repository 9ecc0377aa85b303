// The first look at a run of small files, in batches through io_uring and one file at a time,
// must come to the same outcome for every item, whatever happened to the files after the scan.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/ContentClassifier.h"
#include "platform/FileSystem.h"
#include "platform/IoRing.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::engine;
using tspot::test::TempDir;

constexpr size_t kSize = 3000;

// A body of kSize bytes that differs for every `tag`, in its first bytes.
std::string Body(int tag) {
  std::string b = std::to_string(tag) + ":";
  b.resize(kSize, '.');
  return b;
}

RunItem ItemOf(const std::string& path, int index) {
  RunItem it;
  it.index = index;
  it.name = path;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    it.scanId = tspot::platform::IdOf(st);
    it.scanMTime = tspot::platform::MTimeNs(st);
    it.scanCTime = tspot::platform::CTimeNs(st);
  }
  return it;
}

std::vector<ItemOutcome> ClassifyWith(bool batched, const Run& run) {
  std::atomic<bool> cancel{false};
  ContentClassifier c(cancel);
  c.SetBatchedReads(batched);
  std::vector<ItemOutcome> out;
  EXPECT_TRUE(c.Classify(run, out));
  return out;
}

void ExpectSame(const std::vector<ItemOutcome>& a, const std::vector<ItemOutcome>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    EXPECT_EQ(a[i].id, b[i].id);
    EXPECT_EQ(a[i].exists, b[i].exists);
    EXPECT_EQ(a[i].fresh, b[i].fresh);
    EXPECT_EQ(a[i].cls, b[i].cls);
    EXPECT_EQ(a[i].curSize, b[i].curSize);
    EXPECT_EQ(a[i].err, b[i].err);
  }
}

struct Case {
  const char* what;
  int files;  // files written, in pairs of equal bodies (with one more unique when odd)
  // Changes made after the scan, given the folder and the item paths.
  std::function<void(const TempDir&, std::vector<std::string>&)> change;
  // Expected class of some items: the least index of its equal files (its own when alone),
  // -1 when it cannot take part.
  std::vector<std::pair<int, int>> expect;
};

TEST(BatchedReads, SameOutcomeAsOneFileAtATime) {
  const Case cases[] = {
      {"pairs and a unique", 5, nullptr, {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}}},
      // More files than one batch opens, so that pairs straddle the batches.
      {"pairs over many batches", 301, nullptr, {{0, 0}, {1, 0}, {128, 128}, {129, 128}}},
      {"a second name of a file",
       4,
       [](const TempDir& t, std::vector<std::string>& names) {
         ::link(names[0].c_str(), (t / "second").c_str());
         names.push_back(t / "second");
       },
       {{0, 0}, {1, 0}, {4, 0}}},
      {"removed, grown, shrunk and replaced by a FIFO after the scan",
       8,
       [](const TempDir& t, std::vector<std::string>& names) {
         ::unlink(names[0].c_str());
         t.write(names[2].substr(t.path().size() + 1), Body(1) + "more");  // grown, same head
         t.write(names[4].substr(t.path().size() + 1), "short");
         ::unlink(names[6].c_str());
         ::mkfifo(names[6].c_str(), 0600);
       },
       {{0, -1}, {1, 1}, {2, 2}, {3, 2}, {4, -1}, {5, 5}, {6, -1}}},
      {"changed in place after the scan",
       4,
       [](const TempDir& t, std::vector<std::string>& names) {
         t.write(names[1].substr(t.path().size() + 1), Body(-1));
       },
       {{0, 0}, {1, 1}, {2, 2}, {3, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    std::vector<std::string> names;
    for (int i = 0; i < c.files; ++i)
      names.push_back(t.write("f" + std::to_string(i), Body(i / 2)));
    if (c.files % 2) t.write("f" + std::to_string(c.files - 1), Body(-2));
    tspot::engine::Run run;
    run.size = kSize;
    if (c.change) {
      // Items are recorded as the scan saw them, then the files change.
      std::vector<RunItem> before;
      for (size_t i = 0; i < names.size(); ++i) before.push_back(ItemOf(names[i], int(i)));
      size_t first = names.size();
      c.change(t, names);
      for (size_t i = first; i < names.size(); ++i) before.push_back(ItemOf(names[i], int(i)));
      run.items = std::move(before);
    } else {
      for (size_t i = 0; i < names.size(); ++i) run.items.push_back(ItemOf(names[i], int(i)));
    }
    const auto batched = ClassifyWith(true, run);
    const auto single = ClassifyWith(false, run);
    ExpectSame(batched, single);
    for (auto [item, cls] : c.expect) EXPECT_EQ(batched[size_t(item)].cls, cls) << item;
  }
}

TEST(IoRing, OpensReadsAndClosesEveryDescriptor) {
  auto ring = tspot::platform::IoRing::Make(8);
  if (!ring) GTEST_SKIP() << "the kernel offers no io_uring here";
  TempDir t;
  const std::string a = t.write("a", "hello"), b = t.write("b", "0123456789");
  const std::string missing = t / "missing";
  const char* paths[] = {a.c_str(), missing.c_str(), b.c_str()};
  int fds[3];
  ASSERT_TRUE(ring->OpenAll(paths, O_RDONLY | O_CLOEXEC, fds));
  EXPECT_GE(fds[0], 0);
  EXPECT_EQ(fds[1], -ENOENT);
  EXPECT_GE(fds[2], 0);
  char ba[16], bb[4];
  // One read past the end (short), one of part of the file.
  tspot::platform::IoRing::ReadClose reqs[] = {{fds[0], ba, sizeof ba, 0, 0},
                                               {fds[2], bb, sizeof bb, 3, 0}};
  ring->ReadAndCloseAll(reqs);
  EXPECT_EQ(reqs[0].result, 5);
  EXPECT_EQ(std::string(ba, 5), "hello");
  EXPECT_EQ(reqs[1].result, 4);
  EXPECT_EQ(std::string(bb, 4), "3456");
  for (int fd : {fds[0], fds[2]}) EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "descriptor left open";
  // More requests than the ring holds: the rest are done one call at a time, and closed too.
  std::vector<int> many(6);
  std::vector<const char*> six(6, a.c_str());
  ASSERT_TRUE(ring->OpenAll(six, O_RDONLY | O_CLOEXEC, many));
  std::vector<char> bufs(6 * 8);
  std::vector<tspot::platform::IoRing::ReadClose> rs;
  for (int k = 0; k < 6; ++k) rs.push_back({many[size_t(k)], bufs.data() + 8 * k, 8, 0, 0});
  ring->ReadAndCloseAll(rs);
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(rs[k].result, 5) << k;
    EXPECT_EQ(::fcntl(many[k], F_GETFD), -1) << k;
  }
}

}  // namespace
