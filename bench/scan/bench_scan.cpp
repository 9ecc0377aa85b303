// Builds the catalogue of ROOT (scan and sort, no comparison) with the default window options
// and prints the number of entries and the time taken. Used by bench/scan/run.sh.
#include <chrono>
#include <cstdio>

#include "engine/Scanner.h"
#include "engine/Search.h"

int main(int argc, char** argv) {
  using namespace tspot::engine;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_scan ROOT [--check-links]\n");
    return 2;
  }
  SearchResult eng;
  SearchOptions opts;
  opts.LeaveLinksUnexamined = !(argc > 2 && std::string(argv[2]) == "--check-links");
  opts.IncludeEmpty = true;
  SearchObserver observer;
  CancelFlag cancel(observer);
  auto t0 = std::chrono::steady_clock::now();
  ProgressPace pace;
  ScanState state{eng, opts, observer, cancel, pace, {}, {}};
  std::string root = tspot::platform::AbsoluteLexical(argv[1]);
  if (root.back() != '/') root += '/';
  FindFiles(state, root);
  ResolveHardLinkTargets(eng);
  auto t1 = std::chrono::steady_clock::now();
  SortCatalogue(eng);
  auto t2 = std::chrono::steady_clock::now();
  using Ms = std::chrono::duration<double, std::milli>;
  std::printf("%d entries in %.1f ms (sort: %.1f ms)\n", eng.TotalEntries, Ms(t2 - t0).count(),
              Ms(t2 - t1).count());
  return 0;
}
