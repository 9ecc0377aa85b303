// The lock a step holds on the files it proved, seen from another open file as another
// process of ours would: taken before the change, held through it, let go before any box.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "actions/DeleteAction.h"
#include "actions/LinkActions.h"
#include "actions/Ops.h"
#include "actions/StepLock.h"
#include "tests/actions/FakeHost.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::actions;
using tspot::test::FakeHost;
using tspot::test::TempDir;

// 0 when an exclusive lock on the file at `path` can be had at once (and lets it go), else
// the errno value (EWOULDBLOCK while a step holds it).
int TryLock(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
  ::close(fd);
  return err;
}

TEST(StepLock, HeldThroughTheChangeAndLetGoBeforeAnyBox) {
  TempDir t;
  const std::string k = t.write("k", "same"), a = t.write("a", "same"), b = t.write("b", "same");
  FakeHost h;
  h.Show({k, a, b}, {false, true, true});
  t.write("b", "edit");  // changed since the search: refused with a box, after a
  std::vector<int> atChange, atBox;
  Ops o = SystemOps();
  o.remove = [&, real = o.remove](const std::string& path) {
    atChange = {TryLock(path), TryLock(k)};
    return real(path);
  };
  h.onBox = [&](const tspot::test::Shown&) { atBox = {TryLock(b), TryLock(k)}; };
  {
    ScopedOps scoped(h, o);
    DeleteSelected(h);
  }
  EXPECT_EQ(atChange, (std::vector<int>{EWOULDBLOCK, EWOULDBLOCK}));
  ASSERT_EQ(h.shown.size(), 1u);
  EXPECT_EQ(atBox, (std::vector<int>{0, 0}));
  EXPECT_EQ(TryLock(k), 0);
}

TEST(StepLock, HeldByLinkReplacementsFromTheProofToTheReport) {
  TempDir t;
  const std::string k = t.write("k", "same"), a = t.write("a", "same");
  FakeHost h;
  h.Show({k, a}, {false, true});
  int atLink = -1;
  Ops o = SystemOps();
  o.hardLink = [&, real = o.hardLink](const std::string& existing, const std::string& name) {
    atLink = TryLock(existing);
    return real(existing, name);
  };
  {
    ScopedOps scoped(h, o);
    HardLinkSelected(h);
  }
  EXPECT_EQ(atLink, EWOULDBLOCK);
  EXPECT_EQ(TryLock(k), 0);
  ASSERT_EQ(h.steps.size(), 1u);
}

// One file reached through both roles is locked once: a second flock of it from this process
// would wait for the first for ever.
TEST(StepLock, OneFileInBothRolesIsLockedOnce) {
  TempDir t;
  const std::string k = t.write("k", "x");
  FakeHost h;
  const int e = h.Add(k);
  const tspot::engine::FileRecord& f = h.eng.FileRecords[static_cast<size_t>(e)];
  {
    StepLock lock(&f, &f);
    EXPECT_EQ(TryLock(k), EWOULDBLOCK);
  }
  EXPECT_EQ(TryLock(k), 0);
}

}  // namespace
