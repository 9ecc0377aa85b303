// A search cancelled part way through its reading, then the search run again: how long the
// second takes against a whole search from an empty contents cache. Each round uses a cache
// of its own (under the folder CACHE), emptied first:
//   whole     the search from an empty cache, to its end
//   cut       from an empty cache, cancelled (as the window's Cancel or the console's Ctrl+C
//             does) once its comparison has run FRACTION of the whole search's comparison time
//   resumed   the search again, to its end, with what the cut search left in the cache
// Prints each round and the medians. Used by bench/resume/run.sh.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Search.h"

namespace {

using namespace tspot::engine;

// Watches the comparison: when it begins, and (for a cut search) cancels it `cutAfter` seconds
// later. The engine settles the runs handed to its workers in batches, so the bytes it reports
// done move in steps; the time of the comparison is the measure of its reading.
struct CutAt : SearchObserver {
  explicit CutAt(double seconds) : cutAfter(seconds) {}
  void Progress(const SearchProgress& p) override {
    if (p.phase == SearchProgress::Phase::kComparing && !comparing) {
      comparing = true;
      began = std::chrono::steady_clock::now();
    }
  }
  bool CancelRequested() override {
    if (cutAfter < 0 || !comparing) return false;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() >=
           cutAfter;
  }
  double cutAfter;
  bool comparing = false;
  std::chrono::steady_clock::time_point began;
};

struct Timed {
  double seconds = 0;    // the whole search
  double comparing = 0;  // its comparison
  SearchResult result;
};

Timed Run(const std::string& root, double cutAfter) {
  SearchOptions opts;
  opts.Roots = {root};
  opts.SubDirectories = true;
  opts.LeaveLinksUnexamined = true;
  opts.UseCache = true;
  CutAt observer(cutAfter);
  const auto t0 = std::chrono::steady_clock::now();
  Timed t;
  t.result = Search(opts, observer);
  const auto t1 = std::chrono::steady_clock::now();
  t.seconds = std::chrono::duration<double>(t1 - t0).count();
  if (observer.comparing) t.comparing = std::chrono::duration<double>(t1 - observer.began).count();
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_resume ROOT CACHE [FRACTION] [ROUNDS]\n");
    return 2;
  }
  const std::string root = argv[1], cache = argv[2];
  const double fraction = argc > 3 ? std::atof(argv[3]) : 0.5;
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  std::vector<double> whole, cut, resumed;
  for (int r = 0; r < rounds; ++r) {
    std::filesystem::remove_all(cache);
    const Timed w = Run(root, -1);
    std::filesystem::remove_all(cache);
    const Timed c = Run(root, fraction * w.comparing);
    const Timed s = Run(root, -1);
    if (w.result.Cancelled || !c.result.Cancelled || s.result.Cancelled ||
        s.result.GroupsRecorded != w.result.GroupsRecorded) {
      std::fprintf(stderr,
                   "round %d: unexpected outcome (whole %d groups in %.3f s, cut %s, resumed %d "
                   "groups)\n",
                   r + 1, w.result.GroupsRecorded, w.seconds,
                   c.result.Cancelled ? "cancelled" : "not cancelled", s.result.GroupsRecorded);
      return 1;
    }
    whole.push_back(w.seconds);
    cut.push_back(c.seconds);
    resumed.push_back(s.seconds);
    std::printf(
        "round %d: whole %.3f s (comparison %.3f s, %lld files opened) | cut %.3f s | resumed "
        "%.3f s (%lld files opened, %lld digests from the cache)\n",
        r + 1, w.seconds, w.comparing, static_cast<long long>(w.result.OpenedFileCount), c.seconds,
        s.seconds, static_cast<long long>(s.result.OpenedFileCount),
        static_cast<long long>(s.result.CachedDigestCount));
  }
  const double mw = Median(whole), mc = Median(cut), ms = Median(resumed);
  std::printf(
      "median: whole %.3f s, cut %.3f s, resumed %.3f s (resumed / whole = %.2f; cut + "
      "resumed = %.2f of whole)\n",
      mw, mc, ms, ms / mw, (mc + ms) / mw);
  return 0;
}
