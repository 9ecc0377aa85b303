// Runs the built tspot binary on small trees and checks what it prints and returns.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "tests/support/DeepFolder.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

using tspot::test::ReadFile;
using tspot::test::ScopedMount;
using tspot::test::TempDir;

struct Result {
  int status = -1;
  std::string out, err;
};

#ifdef TSPOT_BIN
// Runs tspot with standard output into a file (or into `stdoutPath` when given).
Result RunTspot(const std::vector<std::string>& args, const std::string& stdoutPath = {}) {
  TempDir io;
  const std::string outPath = stdoutPath.empty() ? io / "out" : stdoutPath, errPath = io / "err";
  std::vector<std::string> argStore{TSPOT_BIN};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(),
                                   O_WRONLY | (stdoutPath.empty() ? O_CREAT | O_TRUNC : 0), 0600);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::setenv("LC_ALL", "C", 1);
  // Each run has an empty contents cache of its own: it never takes the digests an earlier run
  // of the same test recorded (once the tree is old enough), so every report is that of a
  // search that read the files. The cache is still made, filled and closed by every run.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const std::string savedCache = cache ? cache : "";
  ::setenv("XDG_CACHE_HOME", (io / "cache").c_str(), 1);
  pid_t pid;
  Result r;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }
  if (cache)
    ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
  else
    ::unsetenv("XDG_CACHE_HOME");
  posix_spawn_file_actions_destroy(&fa);
  if (stdoutPath.empty()) r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}
#define REQUIRE_BIN()
#define TSPOT_BIN_OR_EMPTY TSPOT_BIN
#else
#define TSPOT_BIN_OR_EMPTY ""
Result RunTspot(const std::vector<std::string>&, const std::string& = {}) {
  return {};
}
#define REQUIRE_BIN() GTEST_SKIP() << "tspot is not built"
#endif

// x.bin and y.bin (3 bytes), one.txt, sub/two.txt and three.txt (11 bytes), unique.txt.
struct Tree {
  TempDir t;
  Tree() {
    t.write("a/one.txt", "hello world");
    t.write("a/sub/two.txt", "hello world");
    t.write("b/three.txt", "hello world");
    t.write("c/x.bin", "xyz");
    t.write("c/y.bin", "xyz");
    t.write("c/unique.txt", "unique");
  }
};

TEST(ConsoleReport, TextReport) {
  REQUIRE_BIN();
  Tree tr;
  const TempDir& t = tr.t;
  Result r = RunTspot({"--list", t.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, t / "c/x.bin\n" + t / "c/y.bin\n" + "\n" + t / "a/one.txt\n" +
                       t / "a/sub/two.txt\n" + t / "b/three.txt\n" + "\n" +
                       "2 groups, 5 files, 14 + 25 = 39 bytes\n" + "Reclaimable: 25 bytes\n");
  EXPECT_EQ(r.err, "");  // not a terminal: no progress line

  r = RunTspot({"--list", "--quiet", t.path()});
  EXPECT_EQ(r.out.find("groups,"), std::string::npos);
  EXPECT_NE(r.out.find(t / "c/x.bin\n"), std::string::npos);
}

TEST(ConsoleReport, OptionsReachTheSearch) {
  REQUIRE_BIN();
  Tree tr;
  const TempDir& t = tr.t;
  ASSERT_EQ(::symlink((t / "c/x.bin").c_str(), (t / "c/link.bin").c_str()), 0);
  struct Case {
    std::vector<std::string> args;
    std::string summary;
  };
  const std::vector<Case> cases = {
      {{"--mask", "*.bin"}, "1 groups, 2 files, 3 + 3 = 6 bytes"},
      {{"--no-subdirs"}, "0 groups, 0 files,  +  =  bytes"},
      {{"--check-links"}, "2 groups, 6 files, 14 + 28 = 42 bytes"},
      {{"--check-links", "--ignore-links"}, "2 groups, 5 files, 14 + 25 = 39 bytes"},
      {{"--same-name"}, "0 groups, 0 files,  +  =  bytes"},
      {{"--compare-first", "1"}, "2 groups, 5 files, 14 + 25 = 39 bytes"},
      {{"--min-size", "4"}, "1 groups, 3 files, 11 + 22 = 33 bytes"},
      {{"--max-size", "10"}, "1 groups, 2 files, 3 + 3 = 6 bytes"},
      {{"--min-size", "3", "--max-size", "11"}, "2 groups, 5 files, 14 + 25 = 39 bytes"},
      {{"--exclude", "sub"}, "2 groups, 4 files, 14 + 14 = 28 bytes"},
      {{"--exclude", "*/c"}, "1 groups, 3 files, 11 + 22 = 33 bytes"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--list"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(t.path() + (c.args[0] == "--no-subdirs" ? "/a" : ""));
    Result r = RunTspot(args);
    EXPECT_EQ(r.status, 0) << c.args[0];
    // The summary line, then the reclaimable line.
    const size_t last = r.out.rfind('\n', r.out.size() >= 2 ? r.out.size() - 2 : 0);
    const std::string summary = last == std::string::npos ? r.out : r.out.substr(0, last + 1);
    EXPECT_TRUE(summary.size() > c.summary.size() &&
                summary.compare(summary.size() - c.summary.size() - 1, std::string::npos,
                                c.summary + "\n") == 0)
        << c.args[0] << ":\n"
        << r.out;
    EXPECT_EQ(r.out.compare(last + 1, 13, "Reclaimable: "), 0) << r.out;
  }
}

// Each argument is one folder, whatever bytes it holds: a ";" in a name does not cut it into
// the folders around it ("music" and "live" exist too, and are not searched), and a name that
// is not UTF-8 reaches the search unchanged.
TEST(ConsoleReport, EveryArgumentIsOneFolder) {
  REQUIRE_BIN();
  TempDir t;
  t.write("music/m", "not searched");
  t.write("live/l", "not searched");
  for (const std::string& root : {t / "music;live", t / "caf\xe9", t / "a;b\xff;"}) {
    t.write(root.substr(t.path().size() + 1) + "/one", "equal");
    t.write(root.substr(t.path().size() + 1) + "/two", "equal");
    Result r = RunTspot({"--list", root});
    EXPECT_EQ(r.status, 0) << root;
    EXPECT_EQ(r.out, root + "/one\n" + root + "/two\n\n" +
                         "1 groups, 2 files, 5 + 5 = 10 bytes\nReclaimable: 5 bytes\n")
        << root;
    EXPECT_EQ(r.err, "") << root;
  }
}

// "number" counts the groups written, 1 to N in report order (not the catalogue's numbering).
TEST(ConsoleReport, JsonNumbersTheGroupsInReportOrder) {
  REQUIRE_BIN();
  Tree tr;
  tr.t.write("d/p", "four");
  tr.t.write("d/q", "four");
  tr.t.write("d/small", "s");  // catalogued first, in no group
  Result r = RunTspot({"--list", "--format", "json", tr.t.path()});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> sizes, numbers;
  for (size_t at = r.out.find("{\"number\": "); at != std::string::npos;
       at = r.out.find("{\"number\": ", at + 1)) {
    const size_t n = at + 11, comma = r.out.find(',', n);
    numbers.push_back(r.out.substr(n, comma - n));
    const size_t sz = r.out.find("\"size\": ", comma) + 8;
    sizes.push_back(r.out.substr(sz, r.out.find(',', sz) - sz));
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"})) << r.out;
  EXPECT_EQ(sizes, (std::vector<std::string>{"3", "4", "11"})) << r.out;
}

TEST(ConsoleReport, JsonKeepsEveryByteOfAName) {
  REQUIRE_BIN();
  TempDir t;
  t.write("c/y.bin", "xyz");
  t.write("c/\xff.bin", "xyz");
  Result r = RunTspot({"--list", "--format", "json", t.path()});
  EXPECT_EQ(r.status, 0);
  const std::string odd = t.path() + "/c/\\udcff.bin", y = t / "c/y.bin";
  // What the search saw of each file: size, identity and times, by which an opened result is
  // proven again.
  auto seen = [](const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return ", \"size\": 3, \"dev\": " + std::to_string(st.st_dev) +
           ", \"ino\": " + std::to_string(st.st_ino) + ", \"mtime_ns\": " +
           std::to_string(st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec) +
           ", \"ctime_ns\": " +
           std::to_string(st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec);
  };
  // The listing sorts y.bin first: byte 0xFF sorts after "Y".
  EXPECT_EQ(r.out,
            "{\"format\": \"tspot report\", \"version\": 1,\n"
            "\"options\": {\"roots\": [\"" +
                t.path() +
                "\"], \"mask\": \"\", \"subdirectories\": true, \"check_links\": false, "
                "\"ignore_links\": false, \"include_empty\": false, \"same_name\": false, "
                "\"compare_first_mib\": \"\", \"cache\": true, \"hidden\": false, "
                "\"min_size\": null, \"max_size\": null, \"exclude\": [], \"across\": false, "
                "\"keep_folders\": [], \"keep_rule\": \"first\"},\n"
                "\"groups\": [\n"
                "  {\"number\": 1, \"size\": 3, \"compared_bytes\": 3, \"by_digest\": false, "
                "\"files\": [\n"
                "    {\"path\": \"" +
                y + "\", \"kind\": \"plain\", \"target\": \"" + y + "\"" + seen(y) +
                "},\n"
                "    {\"path\": \"" +
                odd + "\", \"kind\": \"plain\", \"target\": \"" + odd + "\"" +
                seen(t / "c/\xff.bin") +
                "}]}\n"
                "],\n"
                "\"summary\": {\"groups\": 1, \"files\": 2, \"first_bytes\": 3, "
                "\"further_bytes\": 3, \"reclaimable\": 3, \"compared_bytes\": null, "
                "\"by_digest_groups\": 0, \"unreadable\": 0, "
                "\"text\": \"1 groups, 2 files, 3 + 3 = 6 bytes\"},\n"
                "\"unreadable\": []}\n");
}

// The second summary line and the JSON field: a hard link of the kept file frees nothing, and
// files under a keep folder stay.
TEST(ConsoleReport, ReclaimableLeavesOutHardLinksAndKeptFolders) {
  REQUIRE_BIN();
  TempDir t;
  t.write("g/a", "0123456789");
  ASSERT_EQ(::link((t / "g/a").c_str(), (t / "g/b").c_str()), 0);
  t.write("g/c", "0123456789");
  t.write("k/d", "0123456789");
  struct Case {
    std::vector<std::string> args;
    std::string line, json;
  } cases[] = {
      {{}, "Reclaimable: 20 bytes\n", "\"reclaimable\": 20,"},
      {{"--keep", t / "g"}, "Reclaimable: 10 bytes\n", "\"reclaimable\": 10,"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--list"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(t.path());
    Result r = RunTspot(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.size() >= c.line.size() &&
                r.out.compare(r.out.size() - c.line.size(), std::string::npos, c.line) == 0)
        << r.out;
    args.insert(args.begin() + 1, {"--format", "json"});
    r = RunTspot(args);
    EXPECT_NE(r.out.find(c.json), std::string::npos) << r.out;
  }
}

// A keep folder named through a symbolic link, or met by the search through a bind mount of it
// (a second view of the folder, which the walk lists once, under the view's name), keeps its
// files; a keep folder that does not exist or is a file stops the run before it searches or
// touches anything.
TEST(ConsoleReport, KeepFoldersAreKnownWhateverPathNamesThem) {
  REQUIRE_BIN();
  struct Case {
    std::string keep;  // relative to the tree
    int status;
    std::string inErr;
    bool otherDeleted;
    bool view;  // real/keep is mounted on real/aview too
  } cases[] = {
      // The copy outside the keep folder is listed first: by the default rule alone, it would
      // be the file kept.
      {"kl", 0, "", true, false},
      {"missing", 2, "keep folder \"", false, false},
      {"real/a-other/b", 2, "is not a folder", false, false},
      {"real/keep", 0, "", true, true},  // last: skipped where mounts are refused
  };
  for (const Case& c : cases) {
    TempDir t;
    const std::string kept = t.write("real/keep/b", "same"),
                      other = t.write("real/a-other/b", "same");
    ASSERT_EQ(::symlink("real/keep", (t / "kl").c_str()), 0);
    std::unique_ptr<ScopedMount> view;  // undone before the tree is removed
    if (c.view) {
      t.mkdir("real/aview");
      view = std::make_unique<ScopedMount>(t / "real/keep", t / "real/aview", "", "");
      if (!view->ok()) GTEST_SKIP() << view->why();
    }
    const Result r =
        RunTspot({"--list", "--batch", "delete", "--yes", "--keep", t / c.keep, t / "real"});
    EXPECT_EQ(r.status, c.status) << c.keep << ": " << r.err;
    EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
    if (c.status == 2) {
      EXPECT_NE(r.err.find(t / c.keep), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadFile(kept), "same") << c.keep;
    EXPECT_EQ(::access(other.c_str(), F_OK) != 0, c.otherDeleted) << c.keep;
  }
}

// Names that would drive a terminal; written into a file, the report keeps their bytes.
const std::vector<std::string> kHostileNames = {"ctl\x1b[31mred", "bell\x07", "two\nlines",
                                                "tab\there",      "bad\xff",  "caf\xc3\xa9"};

TEST(ConsoleReport, NamesPassIntoAFileUnchanged) {
  REQUIRE_BIN();
  TempDir t;
  std::string expected;
  for (const std::string& n : kHostileNames) {
    t.write("d/" + n, "same");
    expected += t / "d/" + n + "\n";
  }
  Result r = RunTspot({"--list", "--quiet", t.path()});
  EXPECT_EQ(r.status, 0);
  // One group, in the listing's order: each name with its exact bytes, and nothing else.
  EXPECT_EQ(r.out.size(), expected.size());
  for (const std::string& n : kHostileNames)
    EXPECT_NE(r.out.find(t / "d/" + n + "\n"), std::string::npos) << n;
}

TEST(ConsoleReport, NullEndsPathsAndGroups) {
  REQUIRE_BIN();
  Tree tr;
  const TempDir& t = tr.t;
  t.write("c/new\nline.bin", "xyz");
  Result r = RunTspot({"--list", "-0", t.path()});
  EXPECT_EQ(r.status, 0);
  using namespace std::string_literals;
  EXPECT_EQ(r.out, t / "c/new\nline.bin"s + '\0' + t / "c/x.bin" + '\0' + t / "c/y.bin" + '\0' +
                       '\0' + t / "a/one.txt" + '\0' + t / "a/sub/two.txt" + '\0' +
                       t / "b/three.txt" + '\0' + '\0');
  // Nothing but paths on standard output: the summary line goes to standard error.
  EXPECT_EQ(r.err, "2 groups, 6 files, 14 + 28 = 42 bytes\nReclaimable: 28 bytes\n");
  r = RunTspot({"--list", "--null", "--quiet", t.path()});
  EXPECT_EQ(r.err, "");
  r = RunTspot({"--list", "-0", "--format", "json", t.path()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
}

// Standard output on a pseudo-terminal: the report escapes what it prints there.
TEST(ConsoleReport, NamesOnATerminalAreEscaped) {
  REQUIRE_BIN();
  TempDir t;
  for (const std::string& n : kHostileNames) t.write("d/" + n, "same");
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    if (master >= 0) ::close(master);
    GTEST_SKIP() << "no pseudo-terminal here";
  }
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  TempDir io;
  // The batch's dry run prints the names again, on the same terminal.
  std::vector<std::string> argStore{TSPOT_BIN_OR_EMPTY, "--list",    "--quiet", "--batch",
                                    "symlink",          "--dry-run", t.path()};
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, slave, 1);
  posix_spawn_file_actions_addopen(&fa, 2, (io / "err").c_str(), O_WRONLY | O_CREAT, 0600);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  // The report is far smaller than the terminal's buffer: wait first, then read what it wrote
  // until the terminal is closed on both sides (read fails with EIO).
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  ::close(slave);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<size_t>(n));
  ::close(master);
  EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\x07'), std::string::npos);
  for (const char* shown : {"/d/ctl'$'\\033''[31mred'", "/d/bell'$'\\a'", "/d/two'$'\\n''lines'",
                            "/d/tab'$'\\t''here'", "/d/bad'$'\\377'", "/d/caf\xc3\xa9\r\n"})
    EXPECT_NE(out.find(shown), std::string::npos) << shown << " in:\n" << out;
  EXPECT_NE(out.find("would symbolic link: '" + t.path() + "/d/"), std::string::npos) << out;
}

TEST(ConsoleReport, ExitStatusAndWarnings) {
  REQUIRE_BIN();
  Tree tr;
  const TempDir& t = tr.t;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string inErr, inOut;
  };
  const std::vector<Case> cases = {
      {{"--list"}, 2, "no folder to search", ""},
      {{"--list", "--bogus", t.path()}, 2, "unknown option \"--bogus\"", ""},
      {{"--list", "--format", "xml", t.path()}, 2, "Usage: tspot --list", ""},
      {{"--list", t / "missing", t.path()}, 0, t / "missing", "2 groups, 5 files"},
      {{"--list", t / "c/x.bin"}, 0, "not a folder", "0 groups"},
      {{"--list", "--min-size", "2k", "--max-size", "1k", t.path()},
       2,
       "--min-size is larger than --max-size",
       ""},
      {{"--list", "--min-size", "2x", t.path()}, 2, "--min-size needs a number of bytes", ""},
      {{"--list", "--open", t / "saved.json"}, 2, "--open opens the window", ""},
      {{"--help"}, 0, "", "Usage: tspot --list"},
      {{"--version"}, 0, "", "tspot (Twinspot) "},
  };
  for (const Case& c : cases) {
    Result r = RunTspot(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back();
    EXPECT_NE(r.err.find(c.inErr), std::string::npos) << c.args.back() << ": " << r.err;
    EXPECT_NE(r.out.find(c.inOut), std::string::npos) << c.args.back() << ": " << r.out;
    if (c.status == 2) {
      EXPECT_EQ(r.out, "");
    }
  }
}

// A report that is not the whole truth says so: a folder that could not be read (exit status
// 3, a warning per path and a total, a JSON list), and groups cut by --compare-first (the
// summary, a warning, and "compared_bytes" below "size").
TEST(ConsoleReport, UnreadableAndPartialResultsAreTold) {
  REQUIRE_BIN();
  TempDir t;
  const std::string big(1048576, 'a');
  t.write("p/one.bin", big + "tail-1");
  t.write("p/two.bin", big + "tail-2");
  tspot::test::DeepFolder deep(t.mkdir("m"));

  Result r = RunTspot({"--list", t.path()});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "tspot: warning: " + deep.tooLong() +
                       ": File name too long\n"
                       "tspot: warning: 1 path could not be read: the report is incomplete\n");
  EXPECT_NE(r.out.find("0 groups, 0 files,  +  =  bytes, 1 unreadable\n"), std::string::npos)
      << r.out;

  r = RunTspot({"--list", "--compare-first", "1", "--format", "json", t / "p"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\"size\": 1048582, \"compared_bytes\": 1048576,"), std::string::npos)
      << r.out;
  EXPECT_NE(
      r.out.find("\"compared_bytes\": 1048576, \"by_digest_groups\": 0, \"unreadable\": 0, "
                 "\"text\": \"1 groups, "
                 "2 files, 1 + 1 = 2 MiB (compared the first 1 MiB only)\"},\n\"unreadable\": []}"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("compared over their first 1048576 bytes only"), std::string::npos) << r.err;

  r = RunTspot({"--list", "--format", "json", t.path()});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("\"unreadable\": [\n  {\"path\": \"" + deep.tooLong() +
                       "\", \"error\": \"File name too long\"}\n]}"),
            std::string::npos)
      << r.out;
}

// Output that cannot be written (a full disk) is an error with a message, never a success.
TEST(ConsoleReport, FailedWritesFail) {
  REQUIRE_BIN();
  Tree tr;
  const TempDir& t = tr.t;
  const std::vector<std::vector<std::string>> cases = {
      {"--list", t.path()},
      {"--list", "--format", "json", t.path()},
      {"--list", "--quiet", t.path()},
      {"--help"},
  };
  for (const auto& args : cases) {
    Result r = RunTspot(args, "/dev/full");
    EXPECT_EQ(r.status, 1) << args.back();
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos)
        << args.back() << ": " << r.err;
  }
}

// A console batch goes to the journal; --journal prints it, --undo needs a terminal or --yes,
// --dry-run changes nothing, and an undone run is not undone twice.
TEST(ConsoleReport, JournalAndUndo) {
  REQUIRE_BIN();
  Tree tr;
  const TempDir& t = tr.t;
  const char* old = std::getenv("XDG_STATE_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_STATE_HOME", (t / "state").c_str(), 1);
  auto inode = [](const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  Result r = RunTspot({"--list", "--quiet", t / "a", t / "b", "--batch", "hardlink", "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(inode(t / "a/one.txt"), inode(t / "b/three.txt"));

  r = RunTspot({"--journal"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("console: Batch: hard link all"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  hardlink: " + t / "b/three.txt"), std::string::npos) << r.out;
  r = RunTspot({"--journal", "--format", "json"});
  EXPECT_EQ(r.out.rfind("[\n  {\"type\":\"run\"", 0), 0u) << r.out;
  // A listing that cannot be written is a failure, as for --list.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--journal"}, {"--journal", "--format", "json"}}) {
    r = RunTspot(args, "/dev/full");
    EXPECT_EQ(r.status, 1) << args.back();
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  }

  r = RunTspot({"--undo"});  // standard input is not a terminal
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("2 links or clones become again a separate file"), std::string::npos)
      << r.err;
  r = RunTspot({"--undo", "--dry-run"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("would restore: " + t / "b/three.txt"), std::string::npos) << r.out;
  EXPECT_EQ(inode(t / "a/one.txt"), inode(t / "b/three.txt"));

  r = RunTspot({"--undo", "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(inode(t / "a/one.txt"), inode(t / "b/three.txt"));
  EXPECT_NE(inode(t / "a/one.txt"), inode(t / "a/sub/two.txt"));
  EXPECT_EQ(ReadFile(t / "b/three.txt"), "hello world");
  r = RunTspot({"--undo", "--yes"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("nothing to undo"), std::string::npos) << r.err;
  EXPECT_EQ(RunTspot({"--undo", t.path()}).status, 2);

  // A step begun whose outcome a crash kept from the journal is listed as such.
  {
    std::ofstream j(t / "state/Orlivane/journal.jsonl", std::ios::app);
    j << "{\"type\":\"run\",\"run\":\"r9\",\"time\":1,\"action\":\"Delete\",\"from\":\"window\"}\n"
      << "{\"type\":\"intent\",\"run\":\"r9\",\"seq\":1,\"op\":\"delete\",\"path\":\"/x/gone\"}\n";
  }
  r = RunTspot({"--journal"});
  EXPECT_NE(r.out.find("  begun, no outcome recorded: delete: /x/gone"), std::string::npos)
      << r.out;

  // Without a folder for the journal, nothing is changed and nothing written under the root.
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  ::unsetenv("HOME");
  ::unsetenv("XDG_STATE_HOME");
  r = RunTspot({"--list", "--quiet", t / "a", t / "b", "--batch", "hardlink", "--yes"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("neither XDG_STATE_HOME nor HOME"), std::string::npos) << r.err;
  EXPECT_NE(inode(t / "a/one.txt"), inode(t / "b/three.txt"));
  r = RunTspot({"--journal"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("neither XDG_STATE_HOME nor HOME"), std::string::npos) << r.err;
  if (home) ::setenv("HOME", savedHome.c_str(), 1);

  if (old)
    ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

}  // namespace
