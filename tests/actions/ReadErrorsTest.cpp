// Files that cannot be read, on a FUSE view that fails chosen reads (tspot-failfs): named,
// never grouped, never the kept file of an action; a read that fails once is tried again; a
// group the search matched without reading (by cached digests) whose file fails now is
// refused with the file named.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "actions/Batch.h"
#include "actions/ListActionHost.h"
#include "engine/FileReader.h"
#include "tests/support/ListedSearch.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestVolume.h"

namespace {

using namespace tspot::actions;
using tspot::test::FailingView;
using tspot::test::ListedSearch;
using tspot::test::ReadFile;
using tspot::test::TempDir;

struct View {
  TempDir src, work;
  std::string mnt = work.mkdir("mnt");
  std::unique_ptr<FailingView> view;
  explicit View(const std::string& rules) {
    for (const char* name : {"a/keep", "b/copy", "c/flaky", "d/bad"})
      src.write(name, std::string(5000, 'x'));
    src.write("e/other", std::string(5000, 'y'));
    view = std::make_unique<FailingView>(src.path(), mnt, work / "rules", rules);
  }
  ~View() { view.reset(); }  // unmounted before the folders go
};

std::vector<std::vector<std::string>> GroupsOf(const tspot::engine::SearchResult& eng) {
  std::vector<std::vector<std::string>> out;
  for (size_t row = 0; row < eng.GroupStart.size(); ++row) {
    std::vector<std::string> names;
    for (int e : eng.EntriesOfGroup(row))
      names.push_back(eng.FileRecords[static_cast<size_t>(e)].Path());
    std::sort(names.begin(), names.end());
    out.push_back(names);
  }
  return out;
}

TEST(ReadErrors, AReadThatFailsOnceIsTriedAgainAndOneThatFailsTwiceIsTheFiles) {
  View v("flaky=1,bad=2");
  if (!v.view->ok()) GTEST_SKIP() << v.view->why();
  char buf[100];
  struct stat st;
  for (const auto& [name, ok] : {std::pair{"/c/flaky", true}, std::pair{"/d/bad", false}}) {
    int err = 0;
    tspot::engine::Fd fd = tspot::engine::OpenForReading(v.mnt + name, st, &err);
    ASSERT_TRUE(fd.ok()) << name << ": " << err;
    errno = 0;
    const int64_t n = tspot::engine::ReadAt(fd.get(), buf, sizeof buf, 0);
    EXPECT_EQ(n, ok ? 100 : -1) << name;
    if (!ok) {
      EXPECT_EQ(errno, EIO);
    }
  }
}

TEST(ReadErrors, AnUnreadableFileIsNamedAndNeverGrouped) {
  View v("flaky=1,bad=-1");
  if (!v.view->ok()) GTEST_SKIP() << v.view->why();
  ListedSearch search;
  search.opts.UseCache = false;
  search.Run({v.mnt});
  EXPECT_EQ(GroupsOf(search.eng), (std::vector<std::vector<std::string>>{
                                      {v.mnt + "/a/keep", v.mnt + "/b/copy", v.mnt + "/c/flaky"}}));
  ASSERT_EQ(search.eng.Unreadable.size(), 1u);
  EXPECT_EQ(search.eng.Unreadable[0].path, v.mnt + "/d/bad");
  EXPECT_EQ(search.eng.Unreadable[0].text, std::strerror(EIO));
}

// A group the search took from digests kept by an earlier search (no file was read) must be
// read in full before any file of it is changed: a file that fails then is refused, named, and
// stays, and so does every file of a group whose kept file fails.
TEST(ReadErrors, AGroupMatchedWithoutReadingIsRefusedWhenAFileCannotBeReadNow) {
  for (const char* failing : {"copy", "keep"}) {
    SCOPED_TRACE(failing);
    View v("");
    if (!v.view->ok()) GTEST_SKIP() << v.view->why();
    ListedSearch search;
    search.opts.UseCache = false;
    search.Run({v.mnt});
    ASSERT_EQ(GroupsOf(search.eng).size(), 1u);
    ASSERT_TRUE(search.eng.Unreadable.empty());
    search.eng.DigestGroupCount = 1;  // as when the group came from the contents cache
    v.view->SetRules(std::string(failing) + "=-1");
    ListActionHost host(search.eng, search.lists);
    std::vector<std::string> told;
    host.onMessage = [&](const std::string&, const std::string& text, Buttons) {
      told.push_back(text);
      return Answer::Ok;
    };
    RunBatch(host, BatchMode::Delete);
    EXPECT_TRUE(host.steps.empty());
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(
        told[0].rfind("Couldn't read\n" + v.mnt + (failing[0] == 'c' ? "/b/copy" : "/a/keep"), 0),
        0u)
        << told[0];
    EXPECT_NE(told[0].find(std::strerror(EIO)), std::string::npos) << told[0];
    for (const char* name : {"a/keep", "b/copy", "c/flaky", "d/bad"})
      EXPECT_EQ(ReadFile(v.src / name), std::string(5000, 'x')) << name;
  }
}

}  // namespace
