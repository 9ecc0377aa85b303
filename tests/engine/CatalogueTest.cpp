// The catalogue's name store: entries that point into it read back their paths and targets,
// keep their kind, and a copy or a renamed entry stays right after the store is gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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

// Many folders' entries, interleaved and filling several blocks of the store, with names and
// Targets of every length: each reads back its own folder, name and Target, also after the
// catalogue was moved and more were added.
TEST(Catalogue, EntriesOfManyFoldersAcrossTheStoresBlocksReadBackTheirNames) {
  Catalogue cat;
  std::vector<const std::string*> folders;
  for (int d = 0; d < 7; ++d)
    folders.push_back(cat.AddFolder("/r/" + std::string(d * 40, 'd') + "/"));
  std::vector<std::string> paths, targets;
  auto add = [&](Catalogue& c, size_t i) {
    const size_t d = (i / 3 + i % 5) % folders.size();  // runs of one folder, and switches
    const std::string name = std::to_string(i) + std::string(i % 211, 'n');
    const bool hasTarget = i % 17 == 0;
    const std::string target = hasTarget ? "/t/" + std::string(i % 3000, 't') : "";
    c.Add(Record(static_cast<int>(i % 4), static_cast<int64_t>(i)), folders[d], name, hasTarget,
          target);
    paths.push_back(*folders[d] + name);
    targets.push_back(hasTarget ? target : paths.back());
  };
  for (size_t i = 0; i < 6000; ++i) add(cat, i);  // about 1 MiB of names: several blocks
  Catalogue moved(std::move(cat));
  for (size_t i = 6000; i < 9000; ++i) add(moved, i);
  ASSERT_EQ(moved.size(), paths.size());
  for (size_t i = 0; i < moved.size(); ++i) {
    ASSERT_EQ(moved[i].Path(), paths[i]) << i;
    ASSERT_EQ(moved[i].Target(), targets[i]) << i;
    ASSERT_EQ(moved[i].Kind(), static_cast<int>(i % 4)) << i;
  }
}

// The order of the sort whatever the sizes: missing files (-1), empty ones, and sizes up to the
// largest a file can have (which the compact sort keys cannot hold), ties by Target then scan
// order, as a stable sort by (size, Target) gives.
TEST(Catalogue, SortOrdersBySizeThenTargetWhateverTheSizes) {
  const std::vector<std::pair<const char*, std::vector<int64_t>>> cases = {
      {"small", {0, 1, 5, 4096, 70000}},
      {"missing files", {-1, 0, 3, 3}},
      {"a terabyte and more", {-1, 7, int64_t{1} << 40, (int64_t{1} << 40) + 1}},
      {"the largest", {0, 9, INT64_MAX - 1, INT64_MAX}},
  };
  for (const auto& [name, sizes] : cases) {
    SCOPED_TRACE(name);
    SearchResult eng;
    Catalogue& cat = eng.FileRecords;
    const std::string* a = cat.AddFolder("/a/");
    const std::string* b = cat.AddFolder("/b/");
    std::vector<std::pair<int64_t, std::string>> expected;
    for (size_t i = 0; i < 300; ++i) {
      const int64_t size = sizes[(i * 7 + i / 5) % sizes.size()];
      const std::string file = std::to_string((i * 31) % 23);  // repeated names: ties
      FileRecord f = Record(kPlain, size);
      f.MTime = static_cast<int64_t>(i);  // tells equal entries apart: scan order
      cat.Add(std::move(f), i % 2 ? a : b, file);
      expected.emplace_back(size, (i % 2 ? "/a/" : "/b/") + file);
    }
    std::vector<size_t> order(expected.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return expected[x] < expected[y]; });
    SortCatalogue(eng);
    for (size_t k = 0; k < order.size(); ++k) {
      ASSERT_EQ(cat[k].Size, expected[order[k]].first) << k;
      ASSERT_EQ(cat[k].Path(), expected[order[k]].second) << k;
      ASSERT_EQ(cat[k].MTime, static_cast<int64_t>(order[k])) << k;
    }
  }
}

}  // namespace
}  // namespace tspot::engine
