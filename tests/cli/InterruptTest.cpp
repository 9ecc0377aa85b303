// Ctrl+C (SIGINT) and SIGTERM during a console search: the search is cancelled cleanly (the
// process ends by itself, not by the signal), says so, and exits with 130 or 143.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

namespace {

using tspot::test::ReadFile;
using tspot::test::TempDir;

#ifdef TSPOT_BIN
// The report is written to a pipe of one page that the test stops reading after the first
// byte: the search cannot end before the test reads on, so the signal always comes while it
// runs (no timing). Then the test reads the rest and waits for the process.
TEST(Interrupt, ASignalCancelsTheSearchCleanly) {
  TempDir t;
  const std::string name(120, 'n');  // long paths: the report is many pages
  for (int i = 0; i < 200; ++i) {
    const std::string bytes(static_cast<size_t>(i + 1), 'x');  // one group per size
    t.write("a/" + name + std::to_string(i), bytes);
    t.write("b/" + name + std::to_string(i), bytes);
  }
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    TempDir io;
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ::fcntl(out[1], F_SETPIPE_SZ, 4096);
    std::vector<std::string> args = {TSPOT_BIN, "--list", "--no-cache", t.path()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, (io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    ASSERT_EQ(spawned, 0);
    char c;
    ASSERT_EQ(::read(out[0], &c, 1), 1);  // the search has begun its report
    ASSERT_EQ(::kill(pid, signal), 0);
    std::string report(1, c);
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
      report.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int ws = 0;
    ASSERT_EQ(::waitpid(pid, &ws, 0), pid);
    const std::string err = ReadFile(io / "err");
    ASSERT_TRUE(WIFEXITED(ws)) << "ended by signal " << WTERMSIG(ws) << "\n" << err;
    EXPECT_EQ(WEXITSTATUS(ws), 128 + signal) << err;
    EXPECT_NE(err.find(std::string("tspot: ") + (signal == SIGINT ? "interrupted" : "terminated") +
                       ": the search was cancelled"),
              std::string::npos)
        << err;
    // The report holds the groups found until then, not the last ones.
    EXPECT_NE(report.find(t / "a/" + name + "0\n"), std::string::npos);
    EXPECT_EQ(report.find(t / "a/" + name + "199\n"), std::string::npos);
  }
}
#endif

}  // namespace
