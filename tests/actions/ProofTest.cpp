// The gate before every destructive step: partial comparisons finished, edits that put the
// time back, one file under two names, and our own earlier steps told apart from changes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "actions/Batch.h"
#include "actions/DeleteAction.h"
#include "actions/LinkActions.h"
#include "tests/actions/FakeHost.h"
#include "tests/actions/Fixture.h"
#include "tests/support/DeepFolder.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::actions;
using tspot::test::Exists;
using tspot::test::FakeHost;
using tspot::test::Inode;
using tspot::test::ReadFile;
using tspot::test::TempDir;
using Strings = std::vector<std::string>;

struct Action {
  const char* name;
  void (*run)(ActionHost&);
};
const Action kDestructive[] = {{"delete", DeleteSelected},
                               {"hard link", HardLinkSelected},
                               {"symbolic link", SymlinkSelected},
                               {"shortcut", ShortcutSelected}};

// A bind mount of `from` onto `onto` for the scope; ok() is false where the kernel refuses.
struct BindMount : tspot::test::ScopedMount {
  BindMount(const std::string& from, const std::string& onto) : ScopedMount(from, onto, "", "") {}
};

// Groups the search did not byte-compare: compared over their first MiB only, or matched by
// digests kept from an earlier search without reading the files.
TEST(Proof, AGroupNotComparedInFullIsComparedBeforeAFileIsTouched) {
  const std::string head(1 << 20, 'x');
  struct Case {
    const char* name;
    int64_t partialLimit;
    int byDigest;
    const char* refusal;
    bool saved = false;  // the groups were read from a saved result
  } cases[] = {
      {"compared over the first MiB", 1 << 20, 0,
       "\ndiffers from the kept file after the first 1 MiB and was left as it is"},
      {"matched by cached digests", -1, 1,
       "\ndiffers from the kept file, although the digests kept from an earlier search "
       "matched, and was left as it is"},
      {"read from a saved result", -1, 0, "\ndiffers from the kept file and was left as it is",
       true},
  };
  for (const Case& c : cases) {
    for (const Action& action : kDestructive) {
      SCOPED_TRACE(std::string(c.name) + ", " + action.name);
      TempDir t;
      // `late` equals the kept file over the first MiB and differs in its last byte.
      std::string k = t.write("k", head + "tail-A"), late = t.write("late", head + "tail-B");
      std::string same = t.write("same", head + "tail-A");
      FakeHost h;
      h.eng.PartialLimit = c.partialLimit;
      h.eng.DigestGroupCount = c.byDigest;
      h.eng.FromSavedResult = c.saved;
      h.Show({k, late, same}, {false, true, true});
      action.run(h);
      EXPECT_EQ(h.Texts(), Strings{late + c.refusal});
      EXPECT_FALSE(h.StopRequested);  // a refusal, not a stop: the equal file was still done
      EXPECT_EQ(ReadFile(late), head + "tail-B");
      EXPECT_EQ(ReadFile(k), head + "tail-A");
      ASSERT_EQ(h.steps.size(), 1u);
      EXPECT_EQ(h.steps[0].path, same);
    }
  }
}

TEST(Proof, AnEditThatPutsTheModificationTimeBackIsAChange) {
  for (const Action& action : {kDestructive[0], kDestructive[1]}) {
    for (bool editKept : {true, false}) {
      SCOPED_TRACE(std::string(action.name) + (editKept ? ", kept file edited" : ", item edited"));
      TempDir t;
      std::string k = t.write("k", "same"), a = t.write("a", "same");
      FakeHost h;
      h.Show({k, a}, {false, true});
      const std::string& edited = editKept ? k : a;
      struct stat before;
      ASSERT_EQ(::stat(edited.c_str(), &before), 0);
      int fd = ::open(edited.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::pwrite(fd, "SAME", 4, 0), 4);
      const struct timespec times[2] = {before.st_atim, before.st_mtim};
      ASSERT_EQ(::futimens(fd, times), 0);
      ::close(fd);
      action.run(h);
      ASSERT_EQ(h.shown.size(), 1u);
      EXPECT_NE(h.shown[0].text.find(editKept ? "The file to keep" : "has changed since"),
                std::string::npos)
          << h.shown[0].text;
      EXPECT_TRUE(h.StopRequested);
      EXPECT_EQ(ReadFile(k), editKept ? "SAME" : "same");
      EXPECT_EQ(ReadFile(a), editKept ? "same" : "SAME");
      EXPECT_NE(Inode(k), Inode(a));
    }
  }
}

// A host that passes over changed files (a batch on a saved result): a changed item is one
// refused file and the action goes on with the next; a changed kept file ends the group's
// action, named, without stopping what comes after it.
TEST(Proof, PassingOverChangedFilesRefusesThemAndGoesOn) {
  for (const Action& action : {kDestructive[0], kDestructive[1]}) {
    for (bool editKept : {true, false}) {
      SCOPED_TRACE(std::string(action.name) + (editKept ? ", kept file edited" : ", item edited"));
      TempDir t;
      std::string k = t.write("k", "same"), a = t.write("a", "same"), b = t.write("b", "same");
      FakeHost h;
      h.PassOverChanged = true;
      h.Show({k, a, b}, {false, true, true});
      const std::string& edited = editKept ? k : a;
      t.write(editKept ? "k" : "a", "SAME!");  // another size: a change whatever the clock
      action.run(h);
      ASSERT_EQ(h.shown.size(), 1u);
      EXPECT_EQ(h.shown[0].text, editKept ? "The file to keep\n" + k +
                                                "\nno longer exists or has changed since the "
                                                "search; its group was left as it is"
                                          : a + "\nhas changed since the search and was left "
                                                "as it is");
      EXPECT_FALSE(h.StopRequested);
      EXPECT_EQ(ReadFile(edited), "SAME!");
      // The unchanged item of the group was acted on unless its kept file changed.
      EXPECT_EQ(h.steps.size(), editKept ? 0u : 1u);
      EXPECT_EQ(ReadFile(k), editKept ? "SAME!" : "same");
      if (!editKept) {
        EXPECT_EQ(h.steps[0].path, b);
        EXPECT_NE(Inode(k), Inode(a));
      }
    }
  }
}

TEST(Proof, OneFileUnderTwoNamesIsNeverActedOn) {
  for (const Action& action : kDestructive) {
    SCOPED_TRACE(action.name);
    TempDir t;
    std::string real = t.write("real", "only copy"), shown = t.write("shown", "");
    BindMount bind(real, shown);
    if (!bind.ok()) GTEST_SKIP() << "bind mount refused: " << bind.why();
    // `shown` kept: the real name is the kept file itself under another name.
    FakeHost h;
    h.Show({shown, real}, {false, true});
    action.run(h);
    EXPECT_EQ(h.Texts(),
              Strings{real + "\nis the file to keep itself, under another name, and was left as "
                             "it is"});
    // An equal file mounted onto another name: the name is not where its data lives.
    std::string copy = t.write("copy", "only copy"), slot = t.write("slot", "");
    BindMount bind2(copy, slot);
    ASSERT_TRUE(bind2.ok()) << bind2.why();
    FakeHost h2;
    h2.Show({real, slot}, {false, true});
    action.run(h2);
    EXPECT_EQ(h2.Texts(), Strings{slot + "\nis a mount point; it was left as it is"});
    EXPECT_EQ(ReadFile(real), "only copy");
    EXPECT_EQ(ReadFile(copy), "only copy");
    EXPECT_TRUE(h.steps.empty() && h2.steps.empty());
  }
}

TEST(Proof, OurOwnStepsDoNotStopTheNextItemOfTheGroup) {
  struct Case {
    const char* name;
    BatchMode mode;
    bool link;  // s is a symbolic link to b; else a second hard-linked name of b
  };
  const Case cases[] = {{"hard links, link to a replaced file", BatchMode::HardLink, true},
                        {"symbolic links, link to a replaced file", BatchMode::SymLink, true},
                        {"delete, link to a deleted file", BatchMode::Delete, true},
                        {"delete, two names of one file", BatchMode::Delete, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    std::string a = t.write("a", "same"), b = t.write("b", "same"), s = t / "s";
    ASSERT_EQ(c.link ? ::symlink(b.c_str(), s.c_str()) : ::link(b.c_str(), s.c_str()), 0);
    FakeHost h;
    h.Show({a, b, s}, {false, false, false});
    ASSERT_TRUE(DoMode(h, c.mode));
    EXPECT_TRUE(h.shown.empty()) << h.Texts()[0];
    EXPECT_FALSE(h.StopRequested);
    EXPECT_EQ(ReadFile(a), "same");
    if (c.mode == BatchMode::Delete) {
      EXPECT_FALSE(Exists(b));
      EXPECT_FALSE(Exists(s));
    } else {
      EXPECT_EQ(ReadFile(b), "same");
      EXPECT_EQ(ReadFile(s), "same");
    }
    if (c.mode == BatchMode::HardLink) {
      EXPECT_EQ(Inode(b), Inode(a));
    }
  }
}

TEST(Proof, TheDryRunNamesStepsThatWouldFail) {
  TempDir t;
  const std::string k = t.write("k", "same");
  // No room for ".backup" after a name of 250 bytes.
  const std::string longName = t.write(std::string(250, 'n'), "same");
  // A folder on another mount of the same file system: a hard link cannot go there.
  t.write("src/e", "same");
  t.mkdir("other");
  BindMount bind(t / "src", t / "other");
  const std::string across = t / "other/e";
  struct Case {
    std::string item, text;
  };
  std::vector<Case> cases{
      {longName,
       "Couldn't rename\n" + longName + "\nto\n" + longName + ".backup\n\nFile name too long"},
  };
  if (bind.ok())
    cases.push_back(
        {across, "Couldn't create hard link to\n" + across + "\n\nInvalid cross-device link"});
  for (const Case& c : cases) {
    FakeHost h;
    h.groups.push_back({h.Add(k), h.Add(c.item)});
    BatchResult r = RunBatch(h, BatchMode::HardLink, true);
    EXPECT_EQ(h.Texts(), Strings{c.text});
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(ReadFile(c.item), "same");
  }
  if (!bind.ok()) GTEST_SKIP() << "the link across mounts was not tried: " << bind.why();
}

TEST(Proof, APartialComparisonIsSaidInTheBatchQuestion) {
  EXPECT_EQ(BatchQuestion(BatchMode::Delete, 3 << 20),
            "Ready to delete all equal files except the first one?\n\nThe groups were compared "
            "over the first 3 MiB only: each file is compared in full with the kept file before "
            "it is changed, and left as it is where they differ.");
  EXPECT_EQ(BatchQuestion(BatchMode::Delete, -1),
            "Ready to delete all equal files except the first one?");
  EXPECT_EQ(BatchQuestion(BatchMode::HardLink, -1, true),
            "Ready to replace with hard links all equal files except the first one?\n\nSome "
            "groups were matched by digests kept from an earlier search, without reading their "
            "files again: each file is compared in full with the kept file before it is changed, "
            "and left as it is where they differ.");
  // Groups read from a saved result: said first, whatever else holds.
  EXPECT_EQ(BatchQuestion(BatchMode::Delete, 3 << 20, true, true),
            "Ready to delete all equal files except the first one?\n\nThe groups come from a "
            "saved result: each file is compared in full with the kept file before it is "
            "changed, and left as it is where it changed since or they differ.");
}

}  // namespace
