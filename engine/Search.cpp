#include "engine/Search.h"

#include "engine/CancelFlag.h"
#include "engine/GroupFinder.h"
#include "engine/ProgressPace.h"
#include "engine/Scanner.h"

namespace tspot::engine {

int Compare(const FileRecord& a, const FileRecord& b) {
  if (a.Size != b.Size) return a.Size < b.Size ? -1 : 1;
  const int c = a.Target().compare(b.Target());
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

SearchResult Search(const SearchOptions& opts, SearchObserver& observer) {
  SearchResult result;
  result.Keep = opts.Keep;
  result.ReferenceSearch = !opts.Reference.empty();
  CancelFlag cancel(observer);
  ProgressPace pace;

  std::vector<std::string> roots;
  // The reference folder is walked first: a folder reached both through it and through a root
  // is then listed under it, and its files count as reference files.
  std::vector<std::string> given = opts.Roots;
  if (!opts.Reference.empty()) given.insert(given.begin(), opts.Reference);
  for (const std::string& root : given) {
    if (root.empty()) continue;  // names no folder
    std::string dir = platform::AbsoluteLexical(root);
    if (dir.back() != '/') dir += '/';
    roots.push_back(std::move(dir));
  }
  ScanState state{result,
                  opts,
                  observer,
                  cancel,
                  pace,
                  {},
                  MountRules(roots, opts.SubDirectories, opts.IncludeHidden)};
  observer.Progress(state.Progress());
  for (const std::string& dir : roots) FindFiles(state, dir);
  ResolveHardLinkTargets(result);

  // A cancelled scan leaves an unsorted partial catalogue: grouping it would miss duplicates
  // and report a partial truth, so the search ends here.
  result.Cancelled = cancel.Poll();
  if (!result.Cancelled) {
    SearchProgress sorting;
    sorting.phase = SearchProgress::Phase::kSorting;
    sorting.files = result.TotalEntries;
    observer.Progress(sorting);
    SortCatalogue(result);
    if (!result.FileRecords.empty() || !opts.Reference.empty())
      result.Cancelled = !FindGroups(result, opts, observer, &cancel);
  }
  observer.Progress(SearchProgress{});
  return result;
}

}  // namespace tspot::engine
