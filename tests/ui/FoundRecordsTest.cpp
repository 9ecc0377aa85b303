// The copies of the records of groups found during a search: each entry's path, Target, kind,
// size, identity and times read back as copied, whatever the path holds; an entry held once;
// records staying where they are while more arrive; nothing left after Clear.
#include <gtest/gtest.h>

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
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_TRUE(found.Add(static_cast<int>(10 * i + 3), Make(cases[i], static_cast<int>(i))))
        << cases[i].what;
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
  ASSERT_TRUE(found.Add(5, Make(first, 1)));
  const FileRecord* kept = found.Find(5);
  // The same entry in a second group's list: the first copy stays.
  EXPECT_FALSE(found.Add(5, Make({"again", "/d/other", engine::kSymlink, "/d/first"}, 2)));
  EXPECT_EQ(found.Find(5), kept);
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
  EXPECT_TRUE(found.Add(5, Make({"after", "/e/after", engine::kPlain, ""}, 3)));
  EXPECT_EQ(found.Find(5)->Path(), "/e/after");
}

}  // namespace
}  // namespace tspot::test
