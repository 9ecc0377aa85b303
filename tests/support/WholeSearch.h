#pragma once
// One whole search without a window, as the console runs it: the options set on `opts`, an
// observer (engine::SearchObserver, or a test's own that watches or cancels), then the roots
// searched to the end (or to the observer's cancel) into `eng`. Header only: every test that
// includes it already links the engine.

#include <string>
#include <utility>
#include <vector>

#include "engine/CompareOptions.h"
#include "engine/GroupFinder.h"
#include "engine/GroupListing.h"
#include "engine/Search.h"
#include "platform/CaseFold.h"

namespace tspot::test {

template <class Observer = engine::SearchObserver>
struct WholeSearch {
  engine::SearchOptions opts;
  Observer observer;
  engine::SearchResult eng;

  // `args` go to the observer.
  template <class... Args>
  explicit WholeSearch(Args&&... args) : observer(std::forward<Args>(args)...) {}

  // Searches `roots`, in order, each one path, with the options set on `opts`.
  void Run(std::vector<std::string> roots) {
    opts.Roots = std::move(roots);
    eng = engine::Search(opts, observer);
  }

  // The summary line the window and the console show for the result.
  std::string Summary() const { return engine::ResultSummary(eng); }

  // The anchors of the groups, in the order found.
  std::vector<int> Anchors() const {
    std::vector<int> anchors;
    for (size_t g = 0; g < eng.GroupStart.size(); ++g)
      anchors.push_back(eng.EntriesOfGroup(g).front());
    return anchors;
  }

  // Each group as the window lists it (its paths sorted ignoring case), in the order found.
  std::vector<std::vector<std::string>> Groups() {
    std::vector<std::vector<std::string>> groups;
    for (int anchor : Anchors()) {
      const engine::GroupListing listing =
          engine::ListGroup(eng, anchor, engine::ReadCompareOptions(opts));
      eng.PartialLimit = listing.partialLimit;
      std::vector<std::string> paths;
      for (int i : listing.entries) paths.push_back(eng.FileRecords[static_cast<size_t>(i)].Path());
      std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = platform::ToUpperUtf8(a), ub = platform::ToUpperUtf8(b);
        return ua != ub ? ua < ub : a < b;
      });
      groups.push_back(std::move(paths));
    }
    return groups;
  }
};

}  // namespace tspot::test
