/*
 * Starts the program at TSPOT_BIN with posix_spawn, waits for it to end, and only then reads its
 * output files into a TspotRun, before the temporary folder goes out of scope. Without TSPOT_BIN
 * nothing is started and the status stays -1.
 */
#include "tests/cli/TspotProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/support/TempDir.h"

extern char** environ;

namespace tspot::test {

bool TspotBuilt() {
#ifdef TSPOT_BIN
  return true;
#else
  return false;
#endif
}

TspotRun RunTspot(const std::vector<std::string>& args) {
  TspotRun r;
#ifdef TSPOT_BIN
  TempDir io;
  std::vector<std::string> argStore{TSPOT_BIN};
  argStore.insert(argStore.end(), args.begin(), args.end());
  // These pointers lead into argStore's strings, so argStore must not change until the spawn; the
  // list ends with a null pointer.
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore{"LC_ALL=C", "XDG_CACHE_HOME=" + io / "cache",
                                    "XDG_STATE_HOME=" + io / "state"};
  // Inherited values of the three variables set above are dropped, since a name listed twice could
  // resolve to either value.
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("LC_ALL=", 0) != 0 && v.rfind("XDG_CACHE_HOME=", 0) != 0 &&
        v.rfind("XDG_STATE_HOME=", 0) != 0)
      envStore.push_back(v);
  }
  std::vector<char*> env;
  for (auto& v : envStore) env.push_back(v.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, (io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&fa, 2, (io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), env.data()) == 0) {
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    // A child ended by a signal has no exit status and gives -1.
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = ReadFile(io / "out");
  r.err = ReadFile(io / "err");
#else
  (void)args;
#endif
  return r;
}

}  // namespace tspot::test
