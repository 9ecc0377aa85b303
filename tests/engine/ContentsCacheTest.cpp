// The contents cache seen through whole searches of real trees: a second search of unchanged
// files reads none of them and lists what a search without the cache lists; a changed or new
// file is read again; a damaged or foreign cache file is set aside; two searches at once leave
// a sound cache.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/ContentsCache.h"
#include "engine/GroupFinder.h"
#include "engine/Search.h"
#include "platform/FileSystemIdentity.h"
#include "tests/support/CacheHome.h"
#include "tests/support/DeepFolder.h"
#include "tests/support/LoopDevice.h"
#include "tests/support/TempDir.h"
#include "tests/support/WholeSearch.h"

namespace {

using namespace tspot::engine;
using tspot::test::CacheableBase;
using tspot::test::CacheHome;
using tspot::test::LoopDevice;
using tspot::test::ReadFile;
using tspot::test::ScopedMount;
using tspot::test::TempDir;
using tspot::test::WholeSearch;
using Groups = std::vector<std::vector<std::string>>;

struct Outcome {
  Groups groups;  // each group as listed, in row order
  int64_t opened = 0, fromCache = 0;
  int byDigest = 0;
  std::string summary;
};

Outcome Search(const std::string& root, bool useCache) {
  WholeSearch<> s;
  s.opts.UseCache = useCache;
  s.Run({root});
  return {s.Groups(), s.eng.OpenedFileCount, s.eng.CachedDigestCount, s.eng.DigestGroupCount,
          s.Summary()};
}

// A file is recorded only once its change time lies kSettle behind the search.
void LetSettle() {
  std::this_thread::sleep_for(std::chrono::nanoseconds(ContentsCache::kSettle) +
                              std::chrono::milliseconds(200));
}

// Small files (read whole at once), large ones (read in lockstep) equal and differing only in
// the middle (within the first chunk each pair reads in step), and a hard-linked name: every one
// of them is read to its end by a search. And two
// large files that their first blocks tell apart: they are never read whole, so they leave no
// digest and are looked at again by every search.
constexpr int64_t kNoDigest = 2;
constexpr off_t kLarge = 200 << 10;
constexpr off_t kMiddle = kLarge / 2;
std::vector<std::string> MakeTree(const TempDir& t) {
  const std::string small(1000, 's'), large(kLarge, 'L');
  std::string middle = large;
  middle[kMiddle] = 'M';
  std::vector<std::string> files = {
      t.write("a/one", small + "1"),          t.write("b/one", small + "1"),
      t.write("c/one", small + "1"),          t.write("a/two", small + "2"),
      t.write("b/two", small + "2"),          t.write("a/odd", small + "3"),
      t.write("a/big", large + "x"),          t.write("b/big", large + "x"),
      t.write("a/bigger", large + "yy"),      t.write("b/bigger", middle + "yy"),
      t.write("a/head", "H" + large + "zzz"), t.write("b/head", "h" + large + "zzz"),
  };
  EXPECT_EQ(::link(files[0].c_str(), (t / "c/one-link").c_str()), 0);
  return files;
}

std::string ApplicationIdOf(const std::string& path) {
  sqlite3* db = nullptr;
  std::string id;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      id = std::to_string(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(db);
  return id;
}

std::string IntegrityOf(const std::string& path) {
  sqlite3* db = nullptr;
  std::string verdict;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(db);
  return verdict;
}

TEST(ContentsCache, ASecondSearchReadsNothingOfUnchangedFiles) {
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  MakeTree(t);
  LetSettle();
  const Outcome plain = Search(t.path(), false);
  ASSERT_EQ(plain.groups.size(), 3u);  // one (and its link), two, big

  const Outcome first = Search(t.path(), true);
  EXPECT_EQ(first.groups, plain.groups);
  EXPECT_EQ(first.summary, plain.summary);  // nothing was taken from the cache yet
  EXPECT_EQ(first.fromCache, 0);
  EXPECT_GT(first.opened, 0);

  const Outcome second = Search(t.path(), true);
  EXPECT_EQ(second.groups, plain.groups);
  EXPECT_EQ(second.opened, kNoDigest);
  EXPECT_EQ(second.fromCache, 10);  // every other file of a size shared with another file
  EXPECT_EQ(second.byDigest, 3);
  EXPECT_EQ(second.summary, plain.summary + " (3 groups matched by cached digests only)");

  // Private to the user.
  struct stat st;
  ASSERT_EQ(::stat(home.File().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(home.File().substr(0, home.File().rfind('/')).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(ContentsCache, ASmallSearchAmongManyCachedFilesFindsItsOwn) {
  // The cache knows many more files of this file system than the second search has: only the
  // entries of the searched files are read, to the same effect as a search of them all.
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  for (int i = 0; i < 30; ++i)
    for (const char* copy : {"a", "b"})
      t.write("many/" + std::to_string(i) + copy, std::string(100 + static_cast<size_t>(i), 'm'));
  t.write("few/a", "the same");
  t.write("few/b", "the same");
  LetSettle();
  Search(t.path(), true);

  const Outcome few = Search(t / "few", true);
  EXPECT_EQ(few.groups, (Groups{{t / "few/a", t / "few/b"}}));
  EXPECT_EQ(few.opened, 0);
  EXPECT_EQ(few.fromCache, 2);
  const Outcome all = Search(t.path(), true);  // and all of them
  EXPECT_EQ(all.groups.size(), 31u);
  EXPECT_EQ(all.opened, 0);
  EXPECT_EQ(all.fromCache, 62);
}

TEST(ContentsCache, ChangedAndNewFilesAreReadAgain) {
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  std::vector<std::string> files = MakeTree(t);
  LetSettle();
  Search(t.path(), true);

  // Same size and modification time put back: only the change time tells.
  auto rewrite = [](const std::string& path, char byte, off_t at) {
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, &byte, 1, at), 1);
    ::close(fd);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  rewrite(files[1], '!', 0);                       // b/one now differs from a/one and c/one
  rewrite(files[7], 'y', kLarge);                  // b/big now differs from a/big in its last byte
  rewrite(files[9], 'L', kMiddle);                 // b/bigger now equals a/bigger
  t.write("c/two", std::string(1000, 's') + "2");  // a new copy

  const Outcome plain = Search(t.path(), false);
  const Outcome again = Search(t.path(), true);
  EXPECT_EQ(again.groups, plain.groups);
  EXPECT_EQ(again.groups, (Groups{{t / "a/one", t / "c/one", t / "c/one-link"},
                                  {t / "a/two", t / "b/two", t / "c/two"},
                                  {t / "a/bigger", t / "b/bigger"}}));
  EXPECT_EQ(again.opened, 4 + kNoDigest);  // the three changed files and the new one
}

TEST(ContentsCache, ADamagedOrForeignFileIsSetAsideAndRebuilt) {
  struct Case {
    const char* name;
    void (*spoil)(const std::string& file);
  };
  auto sql = [](const std::string& file, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  };
  static decltype(sql)* run = &sql;
  const Case cases[] = {
      {"not a database",
       [](const std::string& f) { std::ofstream(f) << std::string(5000, 'j') << "unk"; }},
      {"another program's database",
       [](const std::string& f) {
         ::unlink(f.c_str());
         (*run)(f, "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine')");
       }},
      {"a newer schema", [](const std::string& f) { (*run)(f, "PRAGMA user_version=99"); }},
      {"cut short", [](const std::string& f) { ASSERT_EQ(::truncate(f.c_str(), 8192), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CacheHome home;
    CACHEABLE_TEMP_DIR(t);
    MakeTree(t);
    LetSettle();
    const Outcome plain = Search(t.path(), false);
    Search(t.path(), true);  // fills the cache
    c.spoil(home.File());
    const std::string spoilt = ReadFile(home.File());

    const Outcome damaged = Search(t.path(), true);
    EXPECT_EQ(damaged.groups, plain.groups);
    EXPECT_EQ(ReadFile(home.File() + ".damaged"), spoilt);
    // The next search finds a cache of its own kind, and fills it again.
    const Outcome next = Search(t.path(), true);
    EXPECT_EQ(next.groups, plain.groups);
    EXPECT_EQ(ApplicationIdOf(home.File()), std::to_string(0x54535043));
    EXPECT_EQ(Search(t.path(), true).opened, kNoDigest);
  }
}

TEST(ContentsCache, TwoSearchesAtOnceLeaveASoundCache) {
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  for (int k = 0; k < 400; ++k)
    t.write("d" + std::to_string(k % 8) + "/f" + std::to_string(k),
            std::string(static_cast<size_t>(100 + k % 50), static_cast<char>('a' + k % 7)));
  LetSettle();
  const Outcome plain = Search(t.path(), false);
  std::vector<Outcome> seen(2);
  for (int round = 0; round < 3; ++round) {
    std::thread other([&] { seen[0] = Search(t.path(), true); });
    seen[1] = Search(t.path(), true);
    other.join();
    for (const Outcome& o : seen) EXPECT_EQ(o.groups, plain.groups) << round;
  }
  EXPECT_EQ(IntegrityOf(home.File()), "ok");
  const Outcome after = Search(t.path(), true);
  EXPECT_EQ(after.groups, plain.groups);
  EXPECT_EQ(after.opened, 0);
}

int64_t Exec(const std::string& path, const std::string& sql);

TEST(ContentsCache, EntriesWrittenInManyBatchesWhileTheSearchGoesOnAreAllKept) {
  // More entries than several of the writer's batches (small ones here), added faster than it
  // writes them: they go into a transaction kept open and committed on the way and at the
  // end, and the search waits for the writer rather than drop any beyond the bound. None may
  // be lost, and a search afterwards finds what it found without the cache.
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  MakeTree(t);
  LetSettle();
  const Outcome plain = Search(t.path(), false);
  struct stat st {};
  ASSERT_EQ(::stat(t.path().c_str(), &st), 0);
  auto cache = ContentsCache::Open(home.File());
  ASSERT_TRUE(cache);
  ASSERT_TRUE(cache->Keeps(st.st_dev, t.path()));
  constexpr int kSmallBatch = 64;
  cache->SetBatch(kSmallBatch);  // waiting at most a batch and a quarter
  const int n = 3 * kSmallBatch + 10;
  // Inodes far above the tree's, so that they name none of its files.
  for (int k = 0; k < n; ++k) {
    const auto ino =
        static_cast<ino_t>((uint64_t{1} << 40) + static_cast<uint64_t>(k) * 7919 % 4099);
    cache->Add({{st.st_dev, ino}, 1, 0, 0}, Digest{ino, ino});  // settled long ago
  }
  cache->Close();
  EXPECT_EQ(Exec(home.File(), "SELECT count(*) FROM contents"), n);
  const Outcome first = Search(t.path(), true);
  EXPECT_EQ(first.groups, plain.groups);
  const Outcome second = Search(t.path(), true);
  EXPECT_EQ(second.groups, plain.groups);
  EXPECT_EQ(second.opened, kNoDigest);
  EXPECT_EQ(Exec(home.File(), "SELECT count(*) FROM contents"), n + first.opened - kNoDigest);
  EXPECT_EQ(IntegrityOf(home.File()), "ok");
}

// Runs `sql` on the cache file; the integer the last statement gives, or -1.
int64_t Exec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  int64_t v = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    const char* tail = sql.c_str();
    while (*tail) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db, tail, -1, &s, &tail) != SQLITE_OK || !s) break;
      if (sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
      sqlite3_finalize(s);
    }
  }
  sqlite3_close_v2(db);
  return v;
}

// While the writer lags, no more entries wait than the bound: the rest are dropped, not held
// (their files are learnt at a later search). A bound below one batch keeps the writer from
// starting, so the waiting entries are those Close writes.
TEST(ContentsCache, NoMoreEntriesWaitForTheWriterThanTheBound) {
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  const std::string file = t.write("f", "x");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  auto cache = ContentsCache::Open(home.File());
  ASSERT_TRUE(cache);
  ASSERT_TRUE(cache->Keeps(st.st_dev, file));
  cache->SetMostWaiting(10);
  for (ino_t ino = 1; ino <= 100; ++ino)
    cache->Add({{st.st_dev, ino}, 1, 0, 0}, Digest{ino, ino});  // settled long ago
  cache->Close();
  EXPECT_EQ(Exec(home.File(), "SELECT count(*) FROM contents"), 10);
}

TEST(ContentsCache, EntriesNotSeenForLongAreForgotten) {
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  MakeTree(t);
  LetSettle();
  Search(t.path(), true);
  const int64_t kept = Exec(home.File(), "SELECT count(*) FROM contents");
  ASSERT_GT(kept, 0);
  // A new file had nothing to prune; a day later, an entry not seen for a season goes and the
  // search's own stay.
  EXPECT_GT(Exec(home.File(), "SELECT value FROM meta WHERE key = 'pruned'"), 0);
  Exec(home.File(),
       "INSERT INTO contents VALUES((SELECT min(fs) FROM contents), 1, zeroblob(16), 5, 0);"
       "UPDATE meta SET value = 0 WHERE key = 'pruned'");
  ASSERT_EQ(Exec(home.File(), "SELECT count(*) FROM contents"), kept + 1);
  Search(t.path(), true);
  EXPECT_EQ(Exec(home.File(), "SELECT count(*) FROM contents"), kept);
  EXPECT_EQ(Exec(home.File(), "SELECT count(*) FROM contents WHERE last_seen = 5"), 0);
}

}  // namespace

// Two squashfs images of one shape (same names, sizes, times, so the same inode numbers) but
// other contents, mounted in turn from the same loop device: the kernel gives both the same
// device number and f_fsid. Such a file system has no identity of its own, so the cache keeps
// nothing of it, and the second image's groups are its own. Likewise a tmpfs.
TEST(ContentsCache, FileSystemsWithoutAnIdentityOfTheirOwnAreReadAsWithoutIt) {
  CacheHome home;
  TempDir t;
  const std::string a(3000, 'a'), b(3000, 'b'), c(3000, 'c'), z(3000, 'z');
  // First image: p = q; second: r = s.
  const std::vector<std::pair<const char*, std::vector<std::string>>> images = {
      {"one", {a, a, b, c}}, {"two", {a, z, b, b}}};
  for (const auto& [name, contents] : images) {
    const std::string src = t / (std::string(name) + "-src");
    for (size_t k = 0; k < contents.size(); ++k)
      t.write(std::string(name) + "-src/" + std::string(1, static_cast<char>('p' + k)),
              contents[k]);
    const std::string cmd = "mksquashfs '" + src + "' '" + t / name +
                            ".img' -noappend -quiet -no-progress -all-time 1000000000"
                            " -mkfs-time 1000000000 >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "mksquashfs is not there or failed";
  }
  const std::string mnt = t.mkdir("mnt");
  LoopDevice loop;
  if (!loop.ok()) GTEST_SKIP() << loop.why();
  const Groups expected[] = {{{mnt + "/p", mnt + "/q"}}, {{mnt + "/r", mnt + "/s"}}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(images[i].first);
    ASSERT_TRUE(loop.Attach(t / (std::string(images[i].first) + ".img"))) << loop.why();
    {
      ScopedMount m(loop.path(), mnt, "squashfs", "", MS_RDONLY);
      if (!m.ok()) GTEST_SKIP() << m.why();
      struct stat st;
      ASSERT_EQ(::stat((mnt + "/p").c_str(), &st), 0);
      EXPECT_EQ(tspot::platform::FileSystemIdentity(mnt + "/p", st.st_dev), "");
      for (int round = 0; round < 2; ++round) {
        const Outcome o = Search(mnt, true);
        EXPECT_EQ(o.groups, expected[i]) << round;
        EXPECT_EQ(o.fromCache, 0) << round;
        EXPECT_EQ(o.byDigest, 0) << round;
      }
    }
    loop.Detach();
  }

  // A tmpfs (the usual temporary folder, else one of the test's own).
  TempDir shm;
  std::unique_ptr<ScopedMount> tmpfs;
  struct statfs fs;
  if (::statfs(shm.path().c_str(), &fs) != 0 || fs.f_type != TMPFS_MAGIC) {
    tmpfs = std::make_unique<ScopedMount>("tmpfs", mnt, "tmpfs", "size=1m");
    if (!tmpfs->ok()) GTEST_SKIP() << tmpfs->why();
  }
  const std::string root = tmpfs ? mnt : shm.path();
  for (const char* f : {"/x", "/y"}) {
    std::ofstream(root + f) << a;
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root + f).c_str(), old, 0), 0);
  }
  LetSettle();
  for (int round = 0; round < 2; ++round) {
    const Outcome o = Search(root, true);
    EXPECT_EQ(o.groups, (Groups{{root + "/x", root + "/y"}})) << round;
    EXPECT_EQ(o.fromCache, 0) << round;
    EXPECT_EQ(o.opened, 2) << round;
  }
  EXPECT_EQ(Exec(home.File(), "SELECT count(*) FROM contents"), 0);
}

// Twenty groups of two files, each group of a size of its own.
Groups MakeTwentyGroups(const TempDir& t) {
  Groups groups;
  for (int g = 0; g < 20; ++g) {
    const std::string bytes(static_cast<size_t>(100 + g), static_cast<char>('A' + g));
    groups.push_back(
        {t.write("a/" + std::to_string(g), bytes), t.write("b/" + std::to_string(g), bytes)});
  }
  std::sort(groups.begin(), groups.end());
  return groups;
}

Groups Sorted(Groups g) {
  std::sort(g.begin(), g.end());
  return g;
}

// One bit changed in five entries, field by field, the database itself still sound: every
// later search finds every group, reading those files again, and the entries are written
// anew.
TEST(ContentsCache, AnEntryChangedInAnyFieldIsReadAgainAndWrittenAnew) {
  constexpr const char* kFive = "(SELECT ino FROM contents ORDER BY ino LIMIT 5)";
  for (const char* field : {"fs", "ino", "digest", "row_check"}) {
    SCOPED_TRACE(field);
    CacheHome home;
    CACHEABLE_TEMP_DIR(t);
    const Groups groups = MakeTwentyGroups(t);
    LetSettle();
    ASSERT_EQ(Sorted(Search(t.path(), false).groups), groups);
    ASSERT_EQ(Search(t.path(), true).opened, 40);
    ASSERT_EQ(Exec(home.File(), "SELECT count(*) FROM contents"), 40);
    if (std::string(field) == "digest") {
      // A bit of the digest's fourth byte; SQL has no operator for a bit of a blob.
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(home.File().c_str(), &db), SQLITE_OK);
      sqlite3_stmt *get = nullptr, *put = nullptr;
      ASSERT_EQ(
          sqlite3_prepare_v2(
              db,
              (std::string("SELECT fs, ino, digest FROM contents WHERE ino IN ") + kFive).c_str(),
              -1, &get, nullptr),
          SQLITE_OK);
      ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE contents SET digest = ? WHERE fs = ? AND ino = ?",
                                   -1, &put, nullptr),
                SQLITE_OK);
      std::vector<std::tuple<int64_t, int64_t, std::string>> rows;
      while (sqlite3_step(get) == SQLITE_ROW)
        rows.emplace_back(sqlite3_column_int64(get, 0), sqlite3_column_int64(get, 1),
                          std::string(static_cast<const char*>(sqlite3_column_blob(get, 2)),
                                      static_cast<size_t>(sqlite3_column_bytes(get, 2))));
      for (auto& [fs, ino, digest] : rows) {
        digest[3] = static_cast<char>(digest[3] ^ 0x10);
        sqlite3_bind_blob(put, 1, digest.data(), static_cast<int>(digest.size()), SQLITE_STATIC);
        sqlite3_bind_int64(put, 2, fs);
        sqlite3_bind_int64(put, 3, ino);
        EXPECT_EQ(sqlite3_step(put), SQLITE_DONE);
        sqlite3_reset(put);
      }
      sqlite3_finalize(get);
      sqlite3_finalize(put);
      sqlite3_close(db);
      ASSERT_EQ(rows.size(), 5u);
    } else {
      // x XOR 2^40, which no value of the test's files has set.
      const std::string f = field;
      Exec(home.File(), "UPDATE contents SET " + f + " = (" + f + " | 1099511627776) - (" + f +
                            " & 1099511627776) WHERE ino IN " + kFive);
    }
    ASSERT_EQ(IntegrityOf(home.File()), "ok");
    const Outcome damaged = Search(t.path(), true);
    EXPECT_EQ(Sorted(damaged.groups), groups);
    EXPECT_EQ(damaged.opened, 5);
    const Outcome after = Search(t.path(), true);
    EXPECT_EQ(Sorted(after.groups), groups);
    EXPECT_EQ(after.opened, 0);
  }
}

// A cache written before entries had their check: its entries are dropped when it is first
// opened (nothing set aside), and the files read again fill it anew.
TEST(ContentsCache, EntriesWithoutTheirCheckAreDropped) {
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  const Groups groups = MakeTwentyGroups(t);
  LetSettle();
  Search(t.path(), true);
  Exec(home.File(),
       "DROP TABLE contents;"
       "CREATE TABLE contents(fs INTEGER NOT NULL, ino INTEGER NOT NULL, size INTEGER NOT NULL,"
       " mtime INTEGER NOT NULL, ctime INTEGER NOT NULL, digest BLOB NOT NULL,"
       " last_seen INTEGER NOT NULL, PRIMARY KEY(fs, ino)) WITHOUT ROWID;"
       "INSERT INTO contents SELECT id, 1, 1, 1, 1, zeroblob(16), 1 FROM filesystems;"
       "PRAGMA user_version=1");
  const Outcome first = Search(t.path(), true);
  EXPECT_EQ(Sorted(first.groups), groups);
  EXPECT_EQ(first.opened, 40);
  EXPECT_EQ(Exec(home.File(), "PRAGMA user_version"), 3);
  EXPECT_NE(::access((home.File() + ".damaged").c_str(), F_OK), 0);
  EXPECT_EQ(Exec(home.File(), "SELECT count(*) FROM contents"), 40);
  EXPECT_EQ(Search(t.path(), true).opened, 0);
}

// A cache that kept each file's size and times beside the check made over them: converted when
// first opened, its entries kept (nothing read again, nothing set aside).
TEST(ContentsCache, EntriesWithSizeAndTimesBesideTheirCheckAreKept) {
  CacheHome home;
  CACHEABLE_TEMP_DIR(t);
  const Groups groups = MakeTwentyGroups(t);
  LetSettle();
  Search(t.path(), true);
  Exec(home.File(),
       "CREATE TABLE kept AS SELECT * FROM contents;"
       "DROP TABLE contents;"
       "CREATE TABLE contents(fs INTEGER NOT NULL, ino INTEGER NOT NULL, size INTEGER NOT NULL,"
       " mtime INTEGER NOT NULL, ctime INTEGER NOT NULL, digest BLOB NOT NULL,"
       " last_seen INTEGER NOT NULL, row_check INTEGER NOT NULL, PRIMARY KEY(fs, ino))"
       " WITHOUT ROWID;"
       "INSERT INTO contents SELECT fs, ino, 1, 2, 3, digest, last_seen, row_check FROM kept;"
       "DROP TABLE kept;"
       "PRAGMA user_version=2");
  const Outcome again = Search(t.path(), true);
  EXPECT_EQ(Sorted(again.groups), groups);
  EXPECT_EQ(again.opened, 0);
  EXPECT_EQ(again.fromCache, 40);
  EXPECT_EQ(Exec(home.File(), "PRAGMA user_version"), 3);
  EXPECT_NE(::access((home.File() + ".damaged").c_str(), F_OK), 0);
  EXPECT_EQ(Exec(home.File(), "SELECT count(*) FROM contents"), 40);
}
