// tspot: the window "Twinspot", or the console report with --list.
//
// The executable itself links no Qt: the window lives in the module tspot-window.so, loaded
// with dlopen() only when the window is wanted, so the console report starts fast and small.
// A build without the window (TSPOT_GUI off) still makes this program, the console report.
#include <dlfcn.h>
#include <malloc.h>

#include <cstdio>
#include <string>

#include "cli/ConsoleReport.h"
#include "platform/DescriptorBudget.h"
#include "platform/ExecutablePath.h"

namespace {

#ifdef TSPOT_WINDOW_MODULE_REL
int RunWindowModule(int argc, char** argv) {
  std::string dir = tspot::platform::ExecutableDir();
  dir = dir.empty() ? "./" : dir == "/" ? dir : dir + "/";
  // Beside the executable in the build tree; under the library folder once installed.
  const std::string candidates[] = {dir + "tspot-window.so", dir + TSPOT_WINDOW_MODULE_REL};
  std::string errors;
  for (const auto& path : candidates) {
    if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      using Entry = int (*)(int, char**);
      if (auto entry = reinterpret_cast<Entry>(::dlsym(module, "tspot_run_window")))
        return entry(argc, argv);
      errors += std::string("\n  ") + path + ": no window entry point";
      continue;
    }
    errors += std::string("\n  ") + ::dlerror();
  }
  std::fprintf(stderr,
               "tspot: cannot open the window: its module could not be loaded:%s\n"
               "The console report still works: tspot --list FOLDER...\n",
               errors.c_str());
  return 1;
}
#else
int RunWindowModule(int, char**) {
  std::fprintf(stderr,
               "tspot: this build has no window.\n"
               "The console report works: tspot --list FOLDER... (tspot --help)\n");
  return 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // The allocator, before any thread starts. The catalogue is built by listing threads and the
  // comparison runs on workers: by default each thread gets an arena of its own that keeps
  // what it freed, and freeing one large block raises the point past which the heap is given
  // back to 64 MiB. Two arenas and a fixed 128 KiB threshold keep the peak close to what is
  // in use (measured: 45 -> 38 MB on a 211,000-file search, no slower).
  ::mallopt(M_ARENA_MAX, 2);
  ::mallopt(M_TRIM_THRESHOLD, 128 << 10);
  // A search may hold many files open at once: take the most the system allows, before
  // anything derives the process's descriptor budget from it.
  tspot::platform::RaiseOpenFileLimit();
  // The console report runs before, and without, any Qt object.
  if (tspot::cli::WantsConsoleReport(argc, argv)) return tspot::cli::RunConsoleReport(argc, argv);
  return RunWindowModule(argc, argv);
}
