// The built tspot as separate processes: two batches over one tree at the same moment, and a
// batch whose standard error nobody reads any more.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Shortcut.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestVolume.h"

extern char** environ;

namespace {

using tspot::test::ReadFile;
using tspot::test::TempDir;

#ifdef TSPOT_BIN

// Starts tspot with `args`; standard input is /dev/null, standard output goes to `out`, and
// standard error to `err` or, when `err` is empty, to a pipe whose reading end is already
// closed. The journal goes under `state`. Returns the process id, or -1.
pid_t Start(const std::vector<std::string>& args, const std::string& state, const std::string& out,
            const std::string& err) {
  std::vector<std::string> store{TSPOT_BIN};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore{"XDG_STATE_HOME=" + state};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("XDG_STATE_HOME=", 0) != 0) envStore.emplace_back(*e);
  std::vector<char*> env;
  for (auto& e : envStore) env.push_back(e.data());
  env.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (err.empty()) {
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 2);
  } else {
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (pipeFds[0] >= 0) ::close(pipeFds[0]);  // nobody will read what it says
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  if (pipeFds[1] >= 0) ::close(pipeFds[1]);
  return pid;
}

// The exit status of `pid`; 128 + the signal that ended it; -1 when it could not be waited for.
int Wait(pid_t pid) {
  int ws = 0;
  if (pid < 0 || ::waitpid(pid, &ws, 0) != pid) return -1;
  if (WIFSIGNALED(ws)) return 128 + WTERMSIG(ws);
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

// Two batches over one tree at the same moment, keeping opposite files of each pair (the
// shortest path, the longest path): whichever acts first on a pair, the other must find the
// file it would keep gone or changed, and leave the pair alone. No contents may vanish, and
// in shortcut mode no pair may end as two shortcuts to each other.
TEST(BatchProcesses, TwoBatchesWithOppositeKeepRulesNeverLoseBothCopies) {
  constexpr int kPairs = 150;
  constexpr int kRounds = 10;
  for (const char* mode : {"delete", "shortcut"}) {
    for (int round = 0; round < kRounds; ++round) {
      TempDir t, io;
      std::vector<std::string> contents;
      for (int i = 0; i < kPairs; ++i) {
        // Distinct sizes: every pair is its own group.
        contents.push_back(std::to_string(i) + std::string(static_cast<size_t>(i), 'x'));
        t.write("a/f" + std::to_string(i), contents.back());
        t.write("bbbb/f" + std::to_string(i), contents.back());
      }
      auto args = [&](const char* rule) {
        return std::vector<std::string>{"--list", "--no-cache",  "--batch", mode,
                                        "--yes",  "--keep-rule", rule,      t.path()};
      };
      const pid_t p1 = Start(args("shortest-path"), io / "s1", io / "out1", io / "err1");
      const pid_t p2 = Start(args("longest-path"), io / "s2", io / "out2", io / "err2");
      ASSERT_GE(p1, 0);
      ASSERT_GE(p2, 0);
      const int s1 = Wait(p1), s2 = Wait(p2);
      EXPECT_TRUE(s1 == 0 || s1 == 1) << s1 << "\n" << ReadFile(io / "err1");
      EXPECT_TRUE(s2 == 0 || s2 == 1) << s2 << "\n" << ReadFile(io / "err2");
      int lost = 0;
      for (int i = 0; i < kPairs; ++i) {
        const std::string n = "f" + std::to_string(i);
        bool held = false;
        for (const std::string& p : {t / "a/" + n, t / "bbbb/" + n}) {
          struct stat st;
          // A real file (not a shortcut, whose own bytes differ) with the pair's contents.
          if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ReadFile(p) == contents[i])
            held = true;
        }
        if (!held) {
          ++lost;
          ADD_FAILURE() << mode << " round " << round << ": no copy of " << n << " is left";
        }
      }
      if (lost > 0) return;
    }
  }
}

// A hard link that fails (across a bind mount) while nobody reads standard error: the file
// set aside is back under its own name, and the exit status tells of the failure.
TEST(BatchProcesses, AFailureReportedIntoAClosedPipeLeavesTheFileInPlace) {
  TempDir t, src, io;
  t.write("a/f0", "same bytes");
  src.write("f1", "same bytes");
  t.mkdir("m");
  if (::mount(src.path().c_str(), (t / "m").c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
  const int status = Wait(Start({"--list", "--no-cache", "--batch", "hardlink", "--yes", t.path()},
                                io / "state", io / "out", ""));
  const bool backupLeft = ::access((t / "m/f1.backup").c_str(), F_OK) == 0;
  const std::string left = ReadFile(t / "m/f1");
  ::umount2((t / "m").c_str(), MNT_DETACH);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(backupLeft);
  EXPECT_EQ(left, "same bytes");
  EXPECT_EQ(ReadFile(src / "f1"), "same bytes");
}

// A stick (exFAT through FUSE) while the home folder does not exist: the desktop's library
// refuses every file then, so the files go to the stick's own trash, and the undo (which has
// neither RENAME_NOREPLACE nor hard links there) puts them back.
TEST(BatchProcesses, WithoutAHomeFolderFilesGoToTheVolumesTrashAndComeBack) {
  TempDir work("/tmp"), io;  // mounts under /dev count as system-internal to the trash
  tspot::test::TestVolume v(tspot::test::VolumeKind::ExfatFuse, work.path(),
                            {{"a/one", "same"}, {"b/one", "same"}, {"c/one", "same"}});
  if (!v.ok()) GTEST_SKIP() << v.why();
  std::string home;
  if (const char* h = std::getenv("HOME")) home = h;
  ::setenv("HOME", (io / "no-such-home").c_str(), 1);
  const pid_t batch =
      Start({"--list", "--no-cache", "--batch", "delete", "--trash", "--yes", v.top()},
            io / "state", io / "out1", io / "err1");
  const int batchStatus = Wait(batch);
  const pid_t undo = Start({"--undo", "--yes"}, io / "state", io / "out2", io / "err2");
  const int undoStatus = Wait(undo);
  ::setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(batchStatus, 0) << ReadFile(io / "err1");
  const std::string trash = v.top() + "/.Trash-" + std::to_string(::getuid());
  struct stat st;
  EXPECT_EQ(::stat((trash + "/info").c_str(), &st), 0);
  EXPECT_EQ(undoStatus, 0) << ReadFile(io / "out2") << ReadFile(io / "err2");
  for (const char* name : {"a/one", "b/one", "c/one"})
    EXPECT_EQ(ReadFile(v / name), "same") << name;
}

#endif

}  // namespace
