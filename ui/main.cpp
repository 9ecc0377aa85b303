// tspot: the window "Twinspot", or the console report with --list.
//
// The executable itself links no Qt: the window lives in the module tspot-window.so, loaded
// with dlopen() only when the window is wanted, so the console report starts fast and small.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/ConsoleReport.h"

namespace {

// Folder of the running executable, with a trailing "/".
std::string ExecutableDir() {
  std::vector<char> buf(PATH_MAX + 1);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "./";
  std::string path(buf.data(), static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

int RunWindowModule(int argc, char** argv) {
  const std::string dir = ExecutableDir();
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

}  // namespace

int main(int argc, char** argv) {
  // The console report runs before, and without, any Qt object.
  if (tspot::cli::WantsConsoleReport(argc, argv)) return tspot::cli::RunConsoleReport(argc, argv);
  return RunWindowModule(argc, argv);
}
