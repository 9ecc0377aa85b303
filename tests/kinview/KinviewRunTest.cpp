// Runs the kinview program on small fixture trees under /dev/shm (a mount of its own, so the
// walk over the whole file system stays short) and checks what it prints.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace tspot::kinview {
namespace {

using test::TempDir;

struct Result {
  std::string out, err;
  int status = -1;  // exit status, or -1 when the program did not exit normally
};

struct RunOptions {
  std::string cwd;
  rlim_t max_fds = 0;        // RLIMIT_NOFILE for the program; 0 leaves it alone
  bool as_nobody = false;    // run as uid/gid 65534 (when we are root)
  bool out_to_full = false;  // standard output on /dev/full, where every write fails
};

Result RunKinview(const std::vector<std::string>& args, const RunOptions& opt = {}) {
  TempDir io;
  const std::string out_path = io / "out", err_path = io / "err";
  std::vector<std::string> owned{KINVIEW_BIN};
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = opt.out_to_full ? ::open("/dev/full", O_WRONLY)
                                    : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(in);
    ::close(out);
    ::close(err);
    if (!opt.cwd.empty() && ::chdir(opt.cwd.c_str()) != 0) ::_exit(126);
    if (opt.max_fds) {
      const rlimit rl{opt.max_fds, opt.max_fds};
      if (::setrlimit(RLIMIT_NOFILE, &rl) != 0) ::_exit(126);
    }
    if (opt.as_nobody && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Result r;
  int ws = 0;
  if (pid > 0 && ::waitpid(pid, &ws, 0) == pid && WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
  r.out = test::ReadFile(out_path);
  r.err = test::ReadFile(err_path);
  return r;
}

struct Block {
  std::string header;
  std::vector<std::string> names;
};

// The expected output, names sorted within each block.
std::string Render(std::vector<Block> blocks) {
  std::string s;
  for (Block& b : blocks) {
    std::sort(b.names.begin(), b.names.end());
    s += "=====\n" + b.header + ":\n-----\n";
    for (const std::string& n : b.names) s += n + "\n";
    s += "=====\n\n";
  }
  return s;
}

// The program's output with the names of each block sorted (the walk decides their order);
// output that does not have the block layout is returned marked, so that it cannot compare
// equal to a rendering.
std::string SortedBlocks(const std::string& out) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < out.size()) {
    const size_t eol = out.find('\n', pos);
    if (eol == std::string::npos) return "UNTERMINATED:\n" + out;
    lines.push_back(out.substr(pos, eol - pos));
    pos = eol + 1;
  }
  std::vector<Block> blocks;
  for (size_t i = 0; i < lines.size();) {
    if (i + 3 >= lines.size() || lines[i] != "=====" || lines[i + 1].empty() ||
        lines[i + 1].back() != ':' || lines[i + 2] != "-----")
      return "UNPARSEABLE:\n" + out;
    Block b{lines[i + 1].substr(0, lines[i + 1].size() - 1), {}};
    i += 3;
    while (i < lines.size() && lines[i] != "=====") b.names.push_back(lines[i++]);
    if (i + 1 >= lines.size() || !lines[i + 1].empty()) return "UNPARSEABLE:\n" + out;
    i += 2;
    blocks.push_back(std::move(b));
  }
  return Render(std::move(blocks));
}

void Link(const std::string& from, const std::string& to) {
  ASSERT_EQ(::link(from.c_str(), to.c_str()), 0)
      << from << " -> " << to << ": " << std::strerror(errno);
}

// The names of a folder in the order the file system lists them.
std::vector<std::string> ListOrder(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) names.push_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

const char kUsage[] =
    "\nKinscope:\n"
    "kinview, part of Twinspot: lists the hard-linked names of files.\n"
    "Free software, offered without any warranty.\n"
    "\nUsage:\nkinview file [file...]\nwill list all files hard linked\n"
    "(? and * wildcards may be used.)\n"
    "\nExit status: 0 when every file was listed, 1 when a file could not be (named on\n"
    "standard error), 2 when no file is given.\n";

// Help asked for is not a failure; no file to list is bad usage.
TEST(Kinview, UsageOnStandardError) {
  const struct {
    std::vector<std::string> args;
    int status;
  } calls[] = {{{}, 2}, {{"/?"}, 0}, {{"-h"}, 0}, {{"--help"}, 0}, {{"/?", "anything"}, 0}};
  for (const auto& c : calls) {
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    const Result r = RunKinview(c.args);
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(r.err, kUsage) << what;
  }
}

class KinviewTree : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.write("one.txt", "1");
    three = fx.write("three.txt", "3");
    fx.mkdir("sub/deep");
    Link(three, fx / "sub/three-b.txt");
    Link(three, fx / "sub/deep/three-c.txt");
    ASSERT_EQ(::symlink("three.txt", (fx / "sym-to-three").c_str()), 0);
    fx.write("mix/single.txt", "s");
    fx.write("mix/pair.txt", "p");
    fx.write("mix/.hidden-pair", "h");
    fx.mkdir("other");
    Link(fx / "mix/pair.txt", fx / "other/pair-link.txt");
    Link(fx / "mix/.hidden-pair", fx / "other/hidden-link");
    fx.mkdir("dirsonly/d1/inner");
    fx.mkdir("dirsonly/d2");
  }

  std::vector<std::string> threeNames() const {
    return {three, fx / "sub/three-b.txt", fx / "sub/deep/three-c.txt"};
  }

  TempDir fx;
  std::string three;
};

TEST_F(KinviewTree, Cases) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string cwd;
    std::vector<Block> blocks;
    int status = 0;
    std::string err;  // what the program names on standard error
  };
  const std::vector<std::string> pair = {fx / "mix/pair.txt", fx / "other/pair-link.txt"};
  const std::vector<std::string> hidden = {fx / "mix/.hidden-pair", fx / "other/hidden-link"};
  // "mix/*" lists its matches in the folder's own order.
  std::vector<Block> mix;
  for (const std::string& n : ListOrder(fx / "mix")) {
    if (n == "pair.txt") mix.push_back({"mix/pair.txt", pair});
    if (n == ".hidden-pair") mix.push_back({"mix/.hidden-pair", hidden});
  }
  ASSERT_EQ(mix.size(), 2u);

  const std::vector<Case> cases = {
      {"one name", {fx / "one.txt"}, "", {}},
      {"three names", {three}, "", {{three, threeNames()}}},
      {"bare relative name", {"three.txt"}, fx.path(), {{"three.txt", threeNames()}}},
      {"relative with folder", {"sub/three-b.txt"}, fx.path(), {{"sub/three-b.txt", threeNames()}}},
      {"wildcard, one and several names", {"mix/*"}, fx.path(), mix},
      {"wildcard with ?", {fx / "mix/pai?.txt"}, "", {{fx / "mix/pair.txt", pair}}},
      {"wildcard over folders only", {"dirsonly/*"}, fx.path(), {}},
      {"a folder named plainly", {fx / "dirsonly"}, "", {}},
      {"wildcard without matches",
       {"mix/none*"},
       fx.path(),
       {},
       1,
       "kinview: mix/none*: no file matches\n"},
      {"wildcard in a missing folder",
       {"nofolder/*"},
       fx.path(),
       {},
       1,
       "kinview: nofolder/*: No such file or directory\n"},
      {"missing file",
       {fx / "missing.txt"},
       "",
       {},
       1,
       "kinview: " + fx / "missing.txt: No such file or directory\n"},
      {"trailing slash", {fx / "sub/"}, "", {}},
      {"trailing slash after a file",
       {fx / "one.txt/"},
       "",
       {},
       1,
       "kinview: " + fx / "one.txt/: Not a directory\n"},
      {"dangling symbolic link",
       {"dangling"},
       fx.path(),
       {},
       1,
       "kinview: dangling: No such file or directory\n"},
      {"the others listed around a failure",
       {"three.txt", "missing.txt", "mix/pai?.txt"},
       fx.path(),
       {{"three.txt", threeNames()}, {"mix/pair.txt", pair}},
       1,
       "kinview: missing.txt: No such file or directory\n"},
      {"through a symbolic link", {"sym-to-three"}, fx.path(), {{"sym-to-three", threeNames()}}},
      {"one file twice, and /? later",
       {"three.txt", "/?", "sub/deep/three-c.txt"},
       fx.path(),
       {{"three.txt", threeNames()}, {"sub/deep/three-c.txt", threeNames()}},
       1,
       "kinview: /?: no file matches\n"},
      {"several files in one walk",
       {fx / "other/pair-link.txt", fx / "one.txt", three, fx / "other/hidden-link"},
       "",
       {{fx / "other/pair-link.txt", pair},
        {three, threeNames()},
        {fx / "other/hidden-link", hidden}}},
  };
  ASSERT_EQ(::symlink("gone.txt", (fx / "dangling").c_str()), 0);
  for (const Case& c : cases) {
    const Result r = RunKinview(c.args, {c.cwd});
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(SortedBlocks(r.out), Render(c.blocks)) << c.what;
  }
}

TEST_F(KinviewTree, NameThatIsNotUtf8) {
  const std::string odd = fx / "odd\xFF\xFE.bin";
  Link(three, odd);
  std::vector<std::string> names = threeNames();
  names.push_back(odd);
  Result r = RunKinview({"odd??.bin"}, {fx.path()});
  EXPECT_EQ(SortedBlocks(r.out), Render({{"odd\xFF\xFE.bin", names}}));
  r = RunKinview({three});
  EXPECT_EQ(SortedBlocks(r.out), Render({{three, names}}));
}

// Two chains of folders deeper than the program may hold open at once: climbing back out of
// the first to reach the second reopens folders it had to close.
TEST(Kinview, DeepTreeWithFewFileDescriptors) {
  TempDir fx;
  const std::string base = fx.write("base.txt", "b");
  std::vector<std::string> names{base};
  for (const char* chain : {"a", "b"}) {
    std::string dir = fx / chain;
    for (int i = 0; i < 30; ++i) dir += "/l" + std::to_string(i);
    fx.mkdir(dir.substr(fx.path().size() + 1));
    names.push_back(dir + "/link.txt");
    Link(base, names.back());
  }
  const Result r = RunKinview({base}, {"", 16});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(SortedBlocks(r.out), Render({{base, names}}));
}

// A name in a folder that cannot be read is passed over; the others are listed.
TEST(Kinview, UnreadableFolderIsPassedOver) {
  TempDir fx;
  ASSERT_EQ(::chmod(fx.path().c_str(), 0755), 0);
  const std::string file = fx.write("open/f.txt", "f");
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  Link(file, fx / "f2.txt");
  fx.mkdir("locked");
  Link(file, fx / "locked/g.txt");
  ASSERT_EQ(::chmod((fx / "locked").c_str(), 0), 0);
  RunOptions opt;
  opt.as_nobody = true;
  const Result r = RunKinview({file}, opt);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(SortedBlocks(r.out), Render({{file, {file, fx / "f2.txt"}}}));
}

// What the program may not read is named with the reason, run as a user who lacks the rights.
TEST(Kinview, WhatCannotBeReadIsNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  TempDir fx;
  ASSERT_EQ(::chmod(fx.path().c_str(), 0755), 0);
  const std::string listed = fx.write("listed.txt", "l");
  ASSERT_EQ(::chmod(listed.c_str(), 0644), 0);
  Link(listed, fx / "listed-b.txt");
  // Owned by root, readable by root alone.
  const std::string secret = fx.write("secret.txt", "s");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  Link(secret, fx / "secret-b.txt");
  // A folder that may be passed through but not listed: its files can be opened, but the walk
  // cannot see their names.
  const std::string hidden = fx.write("blind/h.txt", "h");
  ASSERT_EQ(::chmod(hidden.c_str(), 0644), 0);
  Link(hidden, fx / "blind/h2.txt");
  ASSERT_EQ(::chmod((fx / "blind").c_str(), 0711), 0);

  RunOptions opt;
  opt.as_nobody = true;
  const Result r = RunKinview({fx / "blind/*", secret, fx / "blind/h.txt", listed}, opt);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(SortedBlocks(r.out), Render({{listed, {listed, fx / "listed-b.txt"}}}));
  const std::string blind_found =
      "kinview: " + fx / "blind/h.txt: none of its names was found under ";
  const std::string head = "kinview: " + fx / "blind/*: Permission denied\n" +
                           "kinview: " + secret + ": Permission denied\n" + blind_found;
  EXPECT_EQ(r.err.substr(0, head.size()), head);
  // The walk starts from the mount that holds the folder, one line for the file.
  EXPECT_EQ(r.err.find('\n', head.size()), r.err.size() - 1) << r.err;
}

// A listing that cannot be written out is a failure too.
TEST(Kinview, FullOutputIsNamed) {
  TempDir fx;
  const std::string file = fx.write("f.txt", "f");
  Link(file, fx / "g.txt");
  RunOptions opt;
  opt.out_to_full = true;
  const Result r = RunKinview({file}, opt);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kinview: standard output: No space left on device\n");
}

}  // namespace
}  // namespace tspot::kinview
