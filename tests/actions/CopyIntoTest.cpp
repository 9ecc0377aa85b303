#include "actions/CopyInto.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/DryRun.h"
#include "actions/Journal.h"
#include "actions/ListActionHost.h"
#include "actions/Undo.h"
#include "tests/actions/Fixture.h"
#include "tests/support/ListedSearch.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot;
using tspot::test::DiskDir;
using tspot::test::ReadFile;
using tspot::test::TempDir;

// root holds a/deep/x and b (no copy under ref) and c (a copy of ref/c-renamed); searched
// against ref, with a journal of its own.
struct Missing {
  DiskDir d;
  TempDir state;
  std::string journalPath = state / "Orlivane/journal.jsonl";
  std::shared_ptr<actions::Journal> journal =
      std::make_shared<actions::Journal>(journalPath, "test");
  test::ListedSearch search;
  actions::ListActionHost host{search.eng, search.lists};
  bool xattrs = false;             // the volume took a user attribute on a/deep/x
  std::vector<std::string> texts;  // the boxes shown

  Missing() {
    d.write("ref/c-renamed", "common bytes");
    const std::string x = d.write("root/a/deep/x", "x only in root");
    d.write("root/b", "b only in root!");
    d.write("root/c", "common bytes");
    ::chmod(x.c_str(), 0640);
    const struct timespec old[2] = {{1000000000, 0}, {1200000000, 5000}};
    ::utimensat(AT_FDCWD, x.c_str(), old, 0);
    xattrs = ::setxattr(x.c_str(), "user.origin", "camera", 6, 0) == 0;
    search.opts.Reference = d / "ref";
    search.Run({d / "root"});
    host.SetJournal(journal);
    host.onMessage = [this](const std::string&, const std::string& text, actions::Buttons b) {
      texts.push_back(text);
      return actions::DismissedAnswer(b);
    };
  }
  std::vector<std::string> Paths(const std::vector<int>& entries) const {
    std::vector<std::string> paths;
    for (int e : entries) paths.push_back(search.eng.FileRecords[static_cast<size_t>(e)].Path());
    return paths;
  }
  actions::CopyIntoOutcome Copy() {
    journal->BeginRun("Copy into the reference folder");
    auto out = actions::CopyIntoReference(host, search.eng.Missing, d / "ref", {d / "root"});
    journal->EndRun();
    return out;
  }
};

// Each file goes to its path relative to its root, with its mode, times and attributes; the
// file itself stays; a search after it finds nothing missing.
TEST(CopyInto, CopiesKeepRelativePathsAndMetadata) {
  Missing m;
  ASSERT_EQ(m.Paths(m.search.eng.Missing),
            (std::vector<std::string>{m.d / "root/a/deep/x", m.d / "root/b"}));
  const actions::CopyIntoOutcome out = m.Copy();
  EXPECT_FALSE(out.stopped);
  EXPECT_EQ(out.refused, 0);
  EXPECT_EQ(out.copied.size(), 2u);
  EXPECT_EQ(ReadFile(m.d / "ref/a/deep/x"), "x only in root");
  EXPECT_EQ(ReadFile(m.d / "ref/b"), "b only in root!");
  EXPECT_EQ(ReadFile(m.d / "root/a/deep/x"), "x only in root");
  struct stat st;
  ASSERT_EQ(::stat((m.d / "ref/a/deep/x").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 5000);
  if (m.xattrs) {
    char value[16] = {};
    EXPECT_EQ(::getxattr((m.d / "ref/a/deep/x").c_str(), "user.origin", value, sizeof value), 6);
    EXPECT_STREQ(value, "camera");
  }
  m.search.Run({m.d / "root"});
  EXPECT_TRUE(m.search.eng.Missing.empty());
  EXPECT_TRUE(m.texts.empty());
}

// A name taken under the reference folder is never overwritten; a file changed since the
// search is not copied.
TEST(CopyInto, NothingOverwrittenNothingChangedCopied) {
  Missing m;
  m.d.write("ref/b", "someone else's b");
  m.d.write("root/a/deep/x", "x changed after");
  const actions::CopyIntoOutcome out = m.Copy();
  EXPECT_EQ(out.refused, 2);
  EXPECT_TRUE(out.copied.empty());
  EXPECT_EQ(ReadFile(m.d / "ref/b"), "someone else's b");
  EXPECT_FALSE(platform::LStat(m.d / "ref/a/deep/x"));
  ASSERT_EQ(m.texts.size(), 2u);
  EXPECT_NE(m.texts[1].find("exists already"), std::string::npos);
  EXPECT_NE(m.texts[0].find("has changed or gone since the search"), std::string::npos);
}

// Undo removes the copies that are unchanged since, and leaves one that changed.
TEST(CopyInto, UndoRemovesUnchangedCopies) {
  Missing m;
  ASSERT_EQ(m.Copy().copied.size(), 2u);
  {
    // An edit of one copy after the run: it is the user's now.
    const int fd = ::open((m.d / "ref/b").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "+", 1), 1);
    ::close(fd);
  }
  auto plan = actions::LastRun(actions::Journal::Read(m.journalPath));
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->steps.size(), 2u);
  EXPECT_EQ(plan->Count(actions::UndoStep::CopiedInto), 2);
  EXPECT_NE(actions::UndoQuestion(*plan).find("2 copies made in the reference folder are removed"),
            std::string::npos);
  const actions::UndoResult r =
      actions::RunUndo(*plan, m.journal.get(), actions::SystemOps(), [](const auto&) {});
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(r.gone, 1);
  EXPECT_FALSE(platform::LStat(m.d / "ref/a/deep/x"));
  EXPECT_EQ(ReadFile(m.d / "ref/b"), "b only in root!+");
  EXPECT_EQ(ReadFile(m.d / "root/a/deep/x"), "x only in root");
  EXPECT_EQ(ReadFile(m.d / "root/b"), "b only in root!");
}

// A dry run makes neither copies nor folders.
TEST(CopyInto, DryRunChangesNothing) {
  Missing m;
  actions::ScopedOps pretend(m.host, actions::DryRunOps());
  const actions::CopyIntoOutcome out = m.Copy();
  EXPECT_EQ(out.copied.size(), 2u);
  EXPECT_FALSE(platform::LStat(m.d / "ref/a"));
  EXPECT_FALSE(platform::LStat(m.d / "ref/b"));
}

// A listed file is deleted only while its copy under the reference folder holds its whole
// contents: one never copied, or whose copy differs now (same size, last byte), stays.
TEST(CopyInto, DeleteOnlyWhatTheCopyProves) {
  Missing m;
  const std::vector<int> listed = m.search.eng.Missing;  // x, b
  ASSERT_EQ(listed.size(), 2u);
  m.journal->BeginRun("Copy into the reference folder");
  ASSERT_EQ(
      actions::CopyIntoReference(m.host, {listed[0]}, m.d / "ref", {m.d / "root"}).copied.size(),
      1u);
  m.journal->EndRun();
  m.d.write("ref/b", "b only in root?");  // a near-copy made by someone else
  m.journal->BeginRun("Delete");
  const std::vector<int> removed =
      actions::RemoveCopied(m.host, listed, m.d / "ref", {m.d / "root"});
  m.journal->EndRun();
  EXPECT_EQ(removed, std::vector<int>{listed[0]});
  EXPECT_FALSE(platform::LStat(m.d / "root/a/deep/x"));
  EXPECT_EQ(ReadFile(m.d / "ref/a/deep/x"), "x only in root");
  EXPECT_EQ(ReadFile(m.d / "root/b"), "b only in root!");
  ASSERT_EQ(m.texts.size(), 1u);
  EXPECT_NE(m.texts[0].find("does not hold the same contents"), std::string::npos) << m.texts[0];
  // Never copied at all.
  ::unlink((m.d / "ref/b").c_str());
  EXPECT_TRUE(actions::RemoveCopied(m.host, {listed[1]}, m.d / "ref", {m.d / "root"}).empty());
  EXPECT_NE(m.texts.back().find("has no copy at"), std::string::npos);
  EXPECT_EQ(ReadFile(m.d / "root/b"), "b only in root!");
}

// A move keeps the relative path, never replaces, and undo moves the file back.
TEST(CopyInto, MoveListedAndUndo) {
  Missing m;
  // On the same file system: a move only renames.
  m.d.write("elsewhere/b", "taken");
  const std::string elsewhere = m.d / "elsewhere";
  m.journal->BeginRun("Move");
  const std::vector<int> moved =
      actions::MoveListed(m.host, m.search.eng.Missing, elsewhere, {m.d / "root"});
  m.journal->EndRun();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(ReadFile(elsewhere + "/a/deep/x"), "x only in root");
  EXPECT_EQ(ReadFile(elsewhere + "/b"), "taken");
  EXPECT_EQ(ReadFile(m.d / "root/b"), "b only in root!");
  auto plan = actions::LastRun(actions::Journal::Read(m.journalPath));
  ASSERT_TRUE(plan);
  const actions::UndoResult r =
      actions::RunUndo(*plan, m.journal.get(), actions::SystemOps(), [](const auto&) {});
  EXPECT_EQ(r.done, 1);
  EXPECT_EQ(ReadFile(m.d / "root/a/deep/x"), "x only in root");
}

}  // namespace
