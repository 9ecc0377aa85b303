// kinview: prints every name of each hard-linked file named on the command line.

#include <cstdio>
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
    "(? and * wildcards may be used.)\n";

bool AsksForUsage(std::string_view first) {
  return first == "/?" || first == "-h" || first == "--help";
}

}  // namespace tspot::kinview

int main(int argc, char** argv) {
  using namespace tspot::kinview;
  if (argc < 2 || AsksForUsage(argv[1])) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return 0;
  }
  // The walk holds folders open; take the most the system allows.
  tspot::platform::RaiseOpenFileLimit();
  ListAll(std::vector<std::string>(argv + 1, argv + argc), stdout);
  std::fflush(stdout);
  return 0;
}
