#include "engine/MissingFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Search.h"
#include "tests/support/TempDir.h"
#include "tests/support/WholeSearch.h"

namespace {

using namespace tspot::engine;
using tspot::test::TempDir;
using tspot::test::WholeSearch;

// A search of `roots` against the reference folder `ref`; the missing paths, sorted.
struct MissingSearch {
  WholeSearch<> s;
  std::vector<std::string> Run(const std::string& ref, std::vector<std::string> roots) {
    s.opts.Reference = ref;
    s.Run(std::move(roots));
    std::vector<std::string> paths;
    for (int e : s.eng.Missing) paths.push_back(s.eng.FileRecords[static_cast<size_t>(e)].Path());
    std::sort(paths.begin(), paths.end());
    return paths;
  }
};

using Paths = std::vector<std::string>;

// Copies under other names and folders count as present; a copy that differs in one byte
// (first, middle or last, in a small file read whole and in a large one read in step) does
// not; two equal files under the root with no copy are both missing.
TEST(MissingFrom, CopiesUnderOtherNamesCountNearCopiesDoNot) {
  TempDir t;
  const std::string small(3000, 's'), large(300 << 10, 'L');
  t.write("ref/deep/renamed.txt", small);
  t.write("root/a/orig.txt", small);
  t.write("ref/big.bin", large);
  t.write("root/big-copy.bin", large);
  struct Near {
    std::string name;
    std::string ref, root;
  };
  std::string lastSmall = small, midLarge = large, lastLarge = large, firstSmall = small;
  lastSmall.back() = 'x';
  firstSmall.front() = 'x';
  midLarge[midLarge.size() / 2] = 'x';
  lastLarge.back() = 'x';
  t.write("ref/n1", small + "A");
  t.write("root/n1", lastSmall + "A");
  t.write("ref/n2", small + "BB");
  t.write("root/n2", firstSmall + "BB");
  t.write("ref/n3", large + "C");
  t.write("root/n3", midLarge + "C");
  t.write("ref/n4", large + "DD");
  t.write("root/n4", lastLarge + "DD");
  t.write("root/twice1", "no copy anywhere");
  t.write("root/twice2", "no copy anywhere");
  MissingSearch m;
  EXPECT_EQ(m.Run(t / "ref", {t / "root"}),
            (Paths{t / "root/n1", t / "root/n2", t / "root/n3", t / "root/n4", t / "root/twice1",
                   t / "root/twice2"}));
  EXPECT_EQ(m.s.eng.RootFileCount, 8);
  EXPECT_TRUE(m.s.eng.GroupStart.empty());  // no groups in this mode
  EXPECT_EQ(m.s.eng.GroupsRecorded, 0);
}

// Files whose size no reference file has are missing without being read; an empty reference
// folder makes every file missing and reads none.
TEST(MissingFrom, SizesAbsentFromTheReferenceAreNeverRead) {
  TempDir t;
  t.mkdir("empty");
  t.write("root/a", "1");
  t.write("root/b", "22");
  t.write("root/c", "22");
  t.write("root/d", "4444");
  MissingSearch m;
  EXPECT_EQ(m.Run(t / "empty", {t / "root"}),
            (Paths{t / "root/a", t / "root/b", t / "root/c", t / "root/d"}));
  EXPECT_EQ(m.s.eng.OpenedFileCount, 0);
  EXPECT_EQ(m.s.eng.MissingBytes, 1 + 2 + 2 + 4);

  t.write("ref/x", "333");  // a size no root file has: nothing to read either
  t.write("ref/y", "4444");
  EXPECT_EQ(m.Run(t / "ref", {t / "root"}), (Paths{t / "root/a", t / "root/b", t / "root/c"}));
  EXPECT_EQ(m.s.eng.OpenedFileCount, 2);  // only the run of 4-byte files, ref/y and root/d
}

// The reference folder inside the root: its files are reference files and never listed;
// the root's other files are compared with them. A root inside the reference folder holds
// only reference files.
TEST(MissingFrom, ReferenceInsideRootAndRootInsideReference) {
  TempDir t;
  t.write("root/ref/kept.txt", "kept");
  t.write("root/ref/only-in-ref.txt", "ref only");
  t.write("root/copy.txt", "kept");
  t.write("root/new.txt", "fresh");
  MissingSearch m;
  EXPECT_EQ(m.Run(t / "root/ref", {t / "root"}), (Paths{t / "root/new.txt"}));
  EXPECT_EQ(m.s.eng.RootFileCount, 2);

  EXPECT_EQ(m.Run(t / "root", {t / "root/ref"}), Paths{});
  EXPECT_TRUE(ContainedInReference(m.s.eng));
  // The same with the root given through a trailing "/" and the reference as "ref/.."-free.
  EXPECT_EQ(m.Run(t / "root/", {t / "root/ref/"}), Paths{});
}

// A hard link of a reference file is present (one file, two names). Two names of one file
// under the root with no copy are both listed, their bytes counted once.
TEST(MissingFrom, HardLinks) {
  TempDir t;
  const std::string ref = t.write("ref/f", "linked contents");
  t.mkdir("root");
  ASSERT_EQ(::link(ref.c_str(), (t / "root/f-link").c_str()), 0);
  const std::string lone = t.write("root/lone", "lone contents");
  ASSERT_EQ(::link(lone.c_str(), (t / "root/lone-link").c_str()), 0);
  MissingSearch m;
  EXPECT_EQ(m.Run(t / "ref", {t / "root"}), (Paths{t / "root/lone", t / "root/lone-link"}));
  EXPECT_EQ(m.s.eng.MissingBytes, 13);
  EXPECT_EQ(m.s.eng.RootFileCount, 3);
}

// Symbolic links follow the search's options: left out by default; examined, a link counts
// with the file it stands for (present when that file or a copy lies under the reference).
TEST(MissingFrom, SymbolicLinksFollowTheOptions) {
  TempDir t;
  const std::string ref = t.write("ref/f", "target contents");
  const std::string lone = t.write("root/lone", "lone contents");
  ASSERT_EQ(::symlink(ref.c_str(), (t / "root/to-ref").c_str()), 0);
  ASSERT_EQ(::symlink(lone.c_str(), (t / "root/to-lone").c_str()), 0);
  MissingSearch m;
  m.s.opts.LeaveLinksUnexamined = true;
  EXPECT_EQ(m.Run(t / "ref", {t / "root"}), (Paths{t / "root/lone"}));
  m.s.opts.LeaveLinksUnexamined = false;
  EXPECT_EQ(m.Run(t / "ref", {t / "root"}), (Paths{t / "root/lone", t / "root/to-lone"}));
}

// "Compare first" does not make a near-copy a copy here: files are compared whole.
TEST(MissingFrom, ComparedWholeWhateverCompareFirstSays) {
  TempDir t;
  const std::string large(3 << 20, 'L');
  std::string other = large;
  other.back() = 'x';
  t.write("ref/big", large);
  t.write("root/big", other);
  MissingSearch m;
  m.s.opts.CompareFirstMib = "1";
  EXPECT_EQ(m.Run(t / "ref", {t / "root"}), (Paths{t / "root/big"}));
}

// The summary line: what is missing, or, when nothing is and the result is complete, that the
// root is contained in the reference folder.
TEST(MissingFrom, SummaryText) {
  TempDir t;
  t.write("ref/a", "aaaa");
  t.write("root/a", "aaaa");
  t.write("root/b", std::string(3 << 20, 'b'));
  MissingSearch m;
  m.Run(t / "ref", {t / "root"});
  EXPECT_EQ(MissingSummaryText(m.s.eng, "ROOT", "REF"),
            "1 of 2 files under ROOT has no copy under REF, 3 MiB");
  EXPECT_FALSE(ContainedInReference(m.s.eng));
  ::unlink((t / "root/b").c_str());
  m.Run(t / "ref", {t / "root"});
  EXPECT_EQ(MissingSummaryText(m.s.eng, "ROOT", "REF"),
            "Every file under ROOT has a copy under REF (1 file searched)");
  EXPECT_TRUE(ContainedInReference(m.s.eng));
  m.s.eng.Unreadable.push_back({t / "root/x", "Permission denied"});
  EXPECT_FALSE(ContainedInReference(m.s.eng));
  EXPECT_EQ(MissingSummaryText(m.s.eng, "ROOT", "REF"),
            "0 of 1 file under ROOT have no copy under REF, 0 bytes, 1 unreadable");
}

// A match resting on digests (from the contents cache) is a proposal: the bytes decide.
TEST(MissingFrom, DigestMatchesAreProvenByBytes) {
  TempDir t;
  const std::string ref = t.write("ref/f", "contents one");
  const std::string same = t.write("root/same", "contents one");
  const std::string other = t.write("root/other", "contents two");
  tspot::engine::Run run;
  run.size = 12;
  for (const auto& [name, index] : {std::pair{ref, 0}, std::pair{same, 1}, std::pair{other, 2}}) {
    RunItem item;
    item.name = name;
    item.index = index;
    run.items.push_back(std::move(item));
  }
  std::vector<ItemOutcome> out(3);
  for (size_t k = 0; k < 3; ++k) {
    struct stat st;
    ASSERT_EQ(::stat(run.items[k].name.c_str(), &st), 0);
    out[k].exists = out[k].anchorOk = out[k].fresh = true;
    out[k].id = tspot::platform::IdOf(st);
    out[k].cls = 0;  // the digests say all three are equal
    out[k].byDigest = true;
  }
  const std::vector<char> inReference{1, 0, 0};
  EXPECT_EQ(PresentItems(run, out, inReference, nullptr), (std::vector<char>{1, 1, 0}));
  // Compared by the classifier itself: its classes are trusted.
  for (ItemOutcome& o : out) o.byDigest = false;
  out[2].cls = 2;
  EXPECT_EQ(PresentItems(run, out, inReference, nullptr), (std::vector<char>{1, 1, 0}));
}

}  // namespace
