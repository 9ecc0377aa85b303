// tspot: the window "Twinspot", or the console report with --list.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::fprintf(stderr, "tspot: the window is not built yet.\n");
  return 2;
}
