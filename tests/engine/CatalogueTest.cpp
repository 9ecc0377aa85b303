// The catalogue's name store: entries that point into it read back their paths and targets,
// keep their kind, and a copy or a renamed entry stays right after the store is gone.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Catalogue.h"
#include "engine/Search.h"

namespace tspot::engine {
namespace {

FileRecord Record(int kind, int64_t size) {
  FileRecord f;
  f.SetKind(kind);
  f.Size = size;
  f.Id = {7, static_cast<ino_t>(size)};
  return f;
}

TEST(Catalogue, StoredEntriesReadBackTheirNames) {
  Catalogue cat;
  const std::string* a = cat.AddFolder("/r/a/");
  const std::string* b = cat.AddFolder("/r/b b/");
  cat.Add(Record(kPlain, 1), a, "x.txt");
  cat.Add(Record(kSymlink, 2), b, "link", true, "/r/a/x.txt");
  cat.Add(Record(kShortcut, 3), b, "gone.lnk", true, "");   // unresolved: empty Target
  cat.Add(Record(kHardLink, 4), a, std::string(300, 'n'));  // longer than a store's header
  cat.Add(Record(kSymlink, 5), a, "self", true, "/r/a/self");

  ASSERT_EQ(cat.size(), 5u);
  EXPECT_EQ(cat[0].Path(), "/r/a/x.txt");
  EXPECT_EQ(cat[0].Target(), "/r/a/x.txt");
  EXPECT_FALSE(cat[0].HasOwnTarget());
  EXPECT_EQ(cat[1].Path(), "/r/b b/link");
  EXPECT_EQ(cat[1].Target(), "/r/a/x.txt");
  EXPECT_EQ(cat[1].Kind(), kSymlink);
  EXPECT_EQ(cat[2].Target(), "");
  EXPECT_TRUE(cat[2].HasOwnTarget());
  EXPECT_EQ(cat[3].Path(), "/r/a/" + std::string(300, 'n'));
  EXPECT_EQ(cat[3].Kind(), kHardLink);
  EXPECT_EQ(cat[4].Target(), "/r/a/self");
  for (size_t i = 0; i < cat.size(); ++i) EXPECT_EQ(cat[i].Size, static_cast<int64_t>(i + 1));

  // A target set later goes to the store; one equal to the path is none.
  cat.SetTarget(3, "/r/a/x.txt");
  EXPECT_EQ(cat[3].Target(), "/r/a/x.txt");
  cat.SetTarget(0, "/r/a/x.txt");
  EXPECT_FALSE(cat[0].HasOwnTarget());
}

// Entries that point into the store sort by their whole Target's bytes, as owned ones do:
// across a folder's end, with bytes unsigned, a prefix first, ties in scan order.
TEST(Catalogue, SortOrdersStoredEntriesByWholeTargetBytes) {
  SearchResult eng;
  Catalogue& cat = eng.FileRecords;
  const std::string* a = cat.AddFolder("/a/");
  const std::string* ab = cat.AddFolder("/a b/");
  cat.Add(Record(kPlain, 1), a, "b");
  cat.Add(Record(kPlain, 1), a, "b\xff");
  cat.Add(Record(kPlain, 1), ab, "x");
  cat.Add(Record(kSymlink, 1), ab, "y", true, "/a/b");  // a Target of its own counts
  for (const char* path : {"/a/bc", "/a/b/c", "/a/x", "/a/"}) {
    FileRecord f(path);
    f.Size = 1;
    cat.push_back(std::move(f));
  }
  SortCatalogue(eng);
  std::vector<std::string> order;
  for (const FileRecord& f : cat) order.push_back(f.Path());
  const std::vector<std::string> expected = {
      "/a b/x",  // ' ' before '/', across the folder's end
      "/a/",     // a prefix comes first
      "/a/b",    // equal Targets: scan order
      "/a b/y",   "/a/b/c", "/a/bc",
      "/a/b\xff",  // bytes compare unsigned: 0xff after 'c'
      "/a/x",
  };
  EXPECT_EQ(order, expected);
}

TEST(Catalogue, CopiesAndRenamedEntriesOutliveTheStore) {
  std::optional<Catalogue> cat(std::in_place);
  const std::string* d = cat->AddFolder("/d/");
  cat->Add(Record(kShortcut, 9), d, "s.lnk", true, "/t/file");
  cat->Add(Record(kPlain, 8), d, "p");
  FileRecord copy = (*cat)[0];
  (*cat)[0].SetPath("/d/renamed.lnk");  // an action replaced the file: it owns its names now
  FileRecord renamed = (*cat)[0];
  cat.reset();

  EXPECT_EQ(copy.Path(), "/d/s.lnk");
  EXPECT_EQ(copy.Target(), "/t/file");
  EXPECT_EQ(copy.Kind(), kShortcut);
  EXPECT_EQ(copy.Size, 9);
  EXPECT_EQ(renamed.Path(), "/d/renamed.lnk");
  EXPECT_EQ(renamed.Target(), "/t/file");
  EXPECT_EQ(renamed.Kind(), kShortcut);
}

}  // namespace
}  // namespace tspot::engine
