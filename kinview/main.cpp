// kinview: prints every name of each hard-linked file named on the command line.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kinview/ListAll.h"
#include "platform/DescriptorBudget.h"

namespace tspot::kinview {

constexpr std::string_view kUsage =
    "\n"
    "Kinscope:\n"
    "kinview, part of Twinspot: lists the hard-linked names of files.\n"
    "Free software, offered without any warranty.\n"
    "\n"
    "Usage:\n"
    "kinview file [file...]\n"
    "will list all files hard linked\n"
    "(? and * wildcards may be used.)\n"
    "\n"
    "Exit status: 0 when every file was listed, 1 when a file could not be (named on\n"
    "standard error), 2 when no file is given.\n";

bool AsksForUsage(std::string_view first) {
  return first == "/?" || first == "-h" || first == "--help";
}

}  // namespace tspot::kinview

int main(int argc, char** argv) {
  using namespace tspot::kinview;
  // Help asked for is an answer (0); no file to list is a mistake (2).
  if (argc < 2 || AsksForUsage(argv[1])) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return argc < 2 ? 2 : 0;
  }
  // The walk holds folders open; take the most the system allows.
  tspot::platform::RaiseOpenFileLimit();
  bool all_listed = ListAll(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
  // A listing that did not reach its reader (a full disk, a closed pipe) was not done either.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const std::string line = std::string("kinview: standard output: ") +
                             (errno != 0 ? std::strerror(errno) : "write error") + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    all_listed = false;
  }
  return all_listed ? 0 : 1;
}
