// Runs the built tspot binary with --missing-from on small trees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

extern char** environ;

namespace {

using tspot::test::ReadFile;
using tspot::test::TempDir;

struct Result {
  int status = -1;
  std::string out, err;
};

#ifdef TSPOT_BIN
// Runs tspot with standard output and error into files, with a contents cache of its own.
Result RunTspot(const std::vector<std::string>& args) {
  TempDir io;
  std::vector<std::string> argStore{TSPOT_BIN};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, (io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&fa, 2, (io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<std::string> envStore{"LC_ALL=C", "XDG_CACHE_HOME=" + io / "cache",
                                    "XDG_STATE_HOME=" + io / "state"};
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("LC_ALL=", 0) != 0 && v.rfind("XDG_CACHE_HOME=", 0) != 0 &&
        v.rfind("XDG_STATE_HOME=", 0) != 0)
      envStore.push_back(v);
  }
  std::vector<char*> env;
  for (auto& v : envStore) env.push_back(v.data());
  env.push_back(nullptr);
  pid_t pid;
  Result r;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), env.data()) == 0) {
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = ReadFile(io / "out");
  r.err = ReadFile(io / "err");
  return r;
}
#define REQUIRE_BIN()
#else
Result RunTspot(const std::vector<std::string>&) {
  return {};
}
#define REQUIRE_BIN() GTEST_SKIP() << "tspot is not built"
#endif

// ref holds copies of root/a (renamed, elsewhere) and a near-copy of root/b (last byte).
struct Tree {
  TempDir t;
  Tree() {
    t.write("ref/photos/renamed.jpg", "picture bytes");
    t.write("ref/b", "near copy 1");
    t.write("root/a", "picture bytes");
    t.write("root/b", "near copy 2");
    t.write("root/sub/c", "only here, a longer one");
  }
};

TEST(MissingReport, TextListsOnePathALineThenTheSummary) {
  REQUIRE_BIN();
  Tree tr;
  const Result r = RunTspot({"--list", "--missing-from", tr.t / "ref", tr.t / "root"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, tr.t / "root/b\n" + tr.t / "root/sub/c\n\n2 of 3 files under " +
                       tr.t / "root have no copy under " + tr.t / "ref, 34 bytes\n")
      << r.err;
}

TEST(MissingReport, NullSeparatedPathsAndTheSummaryOnStandardError) {
  REQUIRE_BIN();
  Tree tr;
  const Result r = RunTspot({"--list", "-0", "--missing-from=" + tr.t / "ref", tr.t / "root"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            tr.t / "root/b" + std::string(1, '\0') + tr.t / "root/sub/c" + std::string(1, '\0'));
  EXPECT_NE(r.err.find("2 of 3 files under"), std::string::npos) << r.err;
}

TEST(MissingReport, JsonListsPathSizeAndIdentity) {
  REQUIRE_BIN();
  Tree tr;
  const Result r =
      RunTspot({"--list", "--format", "json", "--missing-from", tr.t / "ref", tr.t / "root"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["format"], "tspot missing list");
  EXPECT_EQ(j["options"]["missing_from"], tr.t / "ref");
  ASSERT_EQ(j["missing"].size(), 2u);
  EXPECT_EQ(j["missing"][0]["path"], tr.t / "root/b");
  EXPECT_EQ(j["missing"][0]["size"], 11);
  EXPECT_TRUE(j["missing"][0]["ino"].is_number());
  EXPECT_EQ(j["summary"]["files"], 3);
  EXPECT_EQ(j["summary"]["missing"], 2);
  EXPECT_EQ(j["summary"]["missing_bytes"], 34);
  EXPECT_EQ(j["summary"]["contained"], false);
}

// Nothing missing: the report says the root is contained in the reference folder.
TEST(MissingReport, EmptyAnswerSaysEveryFileHasACopy) {
  REQUIRE_BIN();
  TempDir t;
  t.write("ref/x", "one");
  t.write("ref/y", "two!");
  t.write("root/copy-of-x", "one");
  const Result r = RunTspot({"--list", "--missing-from", t / "ref", t / "root"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Every file under " + t / "root has a copy under " + t / "ref (1 file searched)\n");
  const Result j = RunTspot({"--list", "--format=json", "--missing-from", t / "ref", t / "root"});
  EXPECT_EQ(nlohmann::json::parse(j.out)["summary"]["contained"], true);
}

// A reference folder that is not there would make every file "missing": refused.
TEST(MissingReport, BadUsage) {
  REQUIRE_BIN();
  Tree tr;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list", "--missing-from", tr.t / "nowhere", tr.t / "root"},
        {"--list", "--missing-from", tr.t / "root/a", tr.t / "root"},
        {"--list", "--missing-from=", tr.t / "root"},
        {"--list", "--missing-from", tr.t / "ref", "--batch", "delete", tr.t / "root"},
        {"--list", "--missing-from", tr.t / "ref", "--across", tr.t / "root"}}) {
    const Result r = RunTspot(args);
    EXPECT_EQ(r.status, 2) << args[2];
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
