#pragma once
// One whole search without a window, as the console runs it: an engine, its in-memory host
// (BasicHost or a test host built on it), the options set on `host.opts`, then the roots
// searched to the end (or to the host's cancel). Header only: every test that includes it
// already links the engine.

#include <string>
#include <utility>
#include <vector>

#include "engine/BasicHost.h"
#include "engine/SearchDriver.h"

namespace tspot::test {

template <class Host = engine::BasicHost>
struct WholeSearch {
  engine::TEngine eng;
  Host host;

  // `args` go to the host after the engine (a test host's own parameters).
  template <class... Args>
  explicit WholeSearch(Args&&... args) : host(eng, std::forward<Args>(args)...) {}

  // Searches `roots`, in order, each one path, with the options set on host.opts.
  void Run(std::vector<std::string> roots) {
    host.opts.Roots = std::move(roots);
    engine::SearchActionExecute(eng, host);
  }

  // Each group as selecting its row lists it (its paths in row order), in row order.
  std::vector<std::vector<std::string>> Groups() {
    std::vector<std::vector<std::string>> groups;
    for (int r = 0; r < host.GroupCount(); ++r) {
      host.SelectGroup(r);
      std::vector<std::string> paths;
      for (int i : host.equalFiles) paths.push_back(eng.FileList[static_cast<size_t>(i)].Path());
      groups.push_back(std::move(paths));
    }
    return groups;
  }
};

}  // namespace tspot::test
