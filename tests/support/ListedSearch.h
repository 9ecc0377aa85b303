#pragma once
// A whole search (WholeSearch) with the result lists on top, as the console's batch has them:
// one row per group found, listed through the engine when selected. For tests that link the
// actions.

#include <string>
#include <vector>

#include "actions/ResultLists.h"
#include "engine/CompareOptions.h"
#include "tests/support/WholeSearch.h"

namespace tspot::test {

struct ListedSearch : WholeSearch<> {
  actions::ResultLists lists{eng};

  // Searches `roots` with the options set on `opts`, then shows every group found.
  void Run(std::vector<std::string> roots) {
    WholeSearch::Run(std::move(roots));
    lists.compare = engine::ReadCompareOptions(opts);
    lists.ShowGroups();
  }
};

}  // namespace tspot::test
