// Runs the built tspot with --folders on a small tree and checks the text and JSON it prints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

namespace {

using tspot::test::ReadFile;
using tspot::test::TempDir;

struct Ran {
  int status = -1;
  std::string out, err;
};

#ifdef TSPOT_BIN
// tspot with `args`, standard output and error into files, a contents cache of its own.
Ran Tspot(const std::vector<std::string>& args) {
  TempDir io;
  std::vector<std::string> store{TSPOT_BIN};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, (io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&fa, 2, (io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<std::string> envStore{"LC_ALL=C", "XDG_CACHE_HOME=" + io / "cache"};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("LC_ALL=", 0) != 0 &&
        std::string(*e).rfind("XDG_CACHE_HOME=", 0) != 0)
      envStore.emplace_back(*e);
  std::vector<char*> env;
  for (auto& e : envStore) env.push_back(e.data());
  env.push_back(nullptr);
  Ran r;
  pid_t pid;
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
Ran Tspot(const std::vector<std::string>&) {
  return {};
}
#define REQUIRE_BIN() GTEST_SKIP() << "tspot is not built"
#endif

// A and B equal; D holds A's files in another layout; C holds a file of its own.
struct Tree {
  TempDir t;
  Tree() {
    for (const char* d : {"A", "B"}) {
      t.write(std::string(d) + "/one.txt", "first file");
      t.write(std::string(d) + "/sub/two.txt", "second file, longer");
    }
    t.write("C/one-copy.txt", "first file");
    t.write("C/three.txt", "third");
    t.write("D/a.txt", "first file");
    t.write("D/b.txt", "second file, longer");
  }
};

TEST(FolderReport, TextListsTopmostGroupsThenContainedFolders) {
  REQUIRE_BIN();
  Tree tree;
  const std::string r = tree.t.path() + "/";
  const Ran run = Tspot({"--list", "--folders", tree.t.path()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, r + "A/\n" + r + "B/\n" +
                         "\nContained in other folders (each folder's files all have copies in "
                         "the second):\n\n" +
                         r + "D/\n  in " + r + "A/\n" +
                         "\n1 group of equal folders, 2 folders, 29 + 29 = 58 bytes, 1 contained "
                         "in other folders\n");
}

TEST(FolderReport, JsonGivesFilesAndSizes) {
  REQUIRE_BIN();
  Tree tree;
  const std::string r = tree.t.path() + "/";
  const Ran run = Tspot({"--list", "--folders", "--format", "json", tree.t.path()});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  ASSERT_EQ(j["folders"].size(), 1u);
  EXPECT_EQ(j["folders"][0]["number"], 1);
  EXPECT_EQ(j["folders"][0]["files"], 2);
  EXPECT_EQ(j["folders"][0]["size"], 29);
  EXPECT_EQ(j["folders"][0]["paths"], (std::vector<std::string>{r + "A/", r + "B/"}));
  ASSERT_EQ(j["contained_in"].size(), 1u);
  EXPECT_EQ(j["contained_in"][0]["folder"], r + "D/");
  EXPECT_EQ(j["contained_in"][0]["in"], r + "A/");
  EXPECT_EQ(j["contained_in"][0]["files"], 2);
  EXPECT_EQ(j["summary"]["groups"], 1);
  EXPECT_EQ(j["summary"]["folders"], 2);
  EXPECT_EQ(j["options"]["folders"], true);
}

TEST(FolderReport, NullListsGroupsOnlyAndBatchIsRefused) {
  REQUIRE_BIN();
  Tree tree;
  const std::string r = tree.t.path() + "/";
  Ran run = Tspot({"--list", "--folders", "-0", tree.t.path()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, r + "A/" + '\0' + r + "B/" + '\0' + '\0');
  run = Tspot({"--list", "--folders", "--batch", "delete", "--yes", tree.t.path()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--folders goes without --batch"), std::string::npos) << run.err;
}

}  // namespace
