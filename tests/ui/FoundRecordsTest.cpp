// The copies of the records of groups found during a search: each entry's path, Target, kind,
// size, identity and times read back as copied, whatever the path holds; an entry held once;
// records staying where they are while more arrive; each group's entries by its first entry;
// nothing left after Clear.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "engine/FileRecord.h"
#include "ui/FoundRecords.h"

namespace tspot::test {
namespace {

using engine::FileRecord;

struct Case {
  const char* what;
  std::string path;
  int kind;
  std::string target;  // empty: the entry's own path
};

FileRecord Make(const Case& c, int n) {
  FileRecord r(c.path);
  r.SetKind(c.kind);
  if (!c.target.empty()) r.SetTarget(c.target);
  r.Size = 1000 + n;
  r.Id = {static_cast<dev_t>(7), static_cast<ino_t>(100 + n)};
  r.MTime = 1'700'000'000'000'000'000 + n;
  r.CTime = 1'700'000'000'500'000'000 + n;
  return r;
}

TEST(FoundRecords, ReadsBackWhatWasCopied) {
  const std::vector<Case> cases = {
      {"plain file", "/home/u/Photos/a.jpg", engine::kPlain, ""},
      {"same folder", "/home/u/Photos/b.jpg", engine::kPlain, ""},
      {"symbolic link", "/home/u/links/a", engine::kSymlink, "/home/u/Photos/a.jpg"},
      {"hard-linked name", "/home/u/old/a.jpg", engine::kHardLink, "/home/u/Photos/a.jpg"},
      {"shortcut", "/home/u/Desktop/a.lnk", engine::kShortcut, "/home/u/Photos/a.jpg"},
      {"stray bytes and a newline", std::string("/home/u/x\xff\ny/n\xc3("), engine::kPlain, ""},
      {"a file at the top", "/top.bin", engine::kPlain, ""},
      {"no folder", "name-only", engine::kPlain, ""},
  };
  ui::FoundRecords found;
  // Added in an order other than the indexes'.
  for (size_t k = 0; k < cases.size(); ++k) {
    const size_t i = (k * 5) % cases.size();
    found.Add(static_cast<int>(10 * i + 3), Make(cases[i], static_cast<int>(i)));
  }
  EXPECT_EQ(found.Size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const FileRecord want = Make(cases[i], static_cast<int>(i));
    const FileRecord* got = found.Find(static_cast<int>(10 * i + 3));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->Path(), want.Path());
    EXPECT_EQ(got->Target(), want.Target());
    EXPECT_EQ(got->HasOwnTarget(), want.HasOwnTarget());
    EXPECT_EQ(got->Kind(), want.Kind());
    EXPECT_EQ(got->Size, want.Size);
    EXPECT_EQ(got->Id, want.Id);
    EXPECT_EQ(got->MTime, want.MTime);
    EXPECT_EQ(got->CTime, want.CTime);
  }
  EXPECT_EQ(found.Find(4), nullptr);
  EXPECT_EQ(found.Find(-1), nullptr);
}

TEST(FoundRecords, EntryHeldOnceAndRecordsStayPut) {
  ui::FoundRecords found;
  const Case first{"first", "/d/first", engine::kPlain, ""};
  found.Add(5, Make(first, 1));
  const FileRecord* kept = found.Find(5);
  // The same entry in a second group's list: the first copy stays.
  found.Add(5, Make({"again", "/d/other", engine::kSymlink, "/d/first"}, 2));
  EXPECT_EQ(found.Find(5), kept);
  EXPECT_EQ(found.Size(), 1u);
  // Twice in one batch, before any look-up: the first again.
  found.Add(7, Make({"seven", "/d/seven", engine::kPlain, ""}, 3));
  found.Add(6, Make({"six", "/d/six", engine::kPlain, ""}, 4));
  found.Add(7, Make({"seven again", "/d/seven-again", engine::kPlain, ""}, 5));
  EXPECT_EQ(found.Find(7)->Path(), "/d/seven");
  EXPECT_EQ(found.Find(6)->Path(), "/d/six");
  EXPECT_EQ(found.Size(), 3u);
  EXPECT_EQ(kept->Path(), "/d/first");
  EXPECT_EQ(kept->Kind(), engine::kPlain);
  // Many more records, over several of the store's blocks, in many folders.
  for (int n = 0; n < 20'000; ++n)
    found.Add(100 + n, Make({"more", "/d/f" + std::to_string(n % 300) + "/n" + std::to_string(n),
                             engine::kPlain, ""},
                            n));
  EXPECT_EQ(found.Find(5), kept);
  EXPECT_EQ(kept->Path(), "/d/first");
  EXPECT_EQ(found.Find(100 + 12'345)->Path(), "/d/f45/n12345");
  found.Clear();
  EXPECT_EQ(found.Size(), 0u);
  EXPECT_EQ(found.Find(5), nullptr);
  EXPECT_EQ(found.Find(100), nullptr);
  // Usable again after Clear (the next search).
  found.Add(5, Make({"after", "/e/after", engine::kPlain, ""}, 3));
  EXPECT_EQ(found.Find(5)->Path(), "/e/after");
}

// Groups come in batches, their anchors in no order; each is read back whole, between batches
// and after them, and none is left after Clear.
TEST(FoundRecords, GroupsReadBackByTheirFirstEntry) {
  ui::FoundRecords found;
  std::vector<std::vector<int>> groups;
  for (int g = 0; g < 3000; ++g) {
    const int anchor = (g * 7919) % 3000 * 10;
    groups.push_back({anchor, anchor + 3, anchor + 9 - g % 3});
  }
  for (size_t g = 0; g < groups.size(); ++g) {
    found.AddGroup(groups[g]);
    if (g % 500 == 499) {  // a batch ends: what came so far reads back
      const std::span<const int> got = found.EntriesOf(groups[g / 2].front());
      EXPECT_EQ(std::vector<int>(got.begin(), got.end()), groups[g / 2]);
    }
  }
  for (const auto& want : groups) {
    const std::span<const int> got = found.EntriesOf(want.front());
    ASSERT_EQ(std::vector<int>(got.begin(), got.end()), want);
  }
  EXPECT_TRUE(found.EntriesOf(3).empty());  // a member, not a group's first entry
  EXPECT_TRUE(found.EntriesOf(-1).empty());
  found.Clear();
  EXPECT_TRUE(found.EntriesOf(groups[0].front()).empty());
}

}  // namespace
}  // namespace tspot::test
