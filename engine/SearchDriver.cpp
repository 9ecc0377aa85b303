/*
 * Runs a search from start to finish on one shared engine state, telling the host about each
 * stage. The old results are emptied first, then the roots are scanned into the catalogue, links
 * are resolved, and the entries are sorted and grouped. The cancel flag in the engine links the
 * stages: a scan that ends with it set skips both sorting and grouping.
 */
#include "engine/SearchDriver.h"

#include <algorithm>
#include <cstdlib>

#include "engine/EventPump.h"
#include "engine/GroupFinder.h"
#include "engine/Scanner.h"
#include "platform/CaseFold.h"

namespace tspot::engine {

void UpdateHistory(std::vector<std::string>& items, const std::string& text) {
  auto it = std::find_if(items.begin(), items.end(),
                         [&](const std::string& s) { return platform::EqualsIgnoreCase(s, text); });
  if (it != items.end()) items.erase(it);
  while (items.size() >= 20) items.pop_back();
  items.insert(items.begin(), text);
}

void WriteCurrent(TEngine& eng, SearchHost& host, const std::string& text) {
  host.SetCurrentText(text);
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // The whole text must parse: "12" stores 12, while "12a" stores 0 because parsing stops before
  // the end.
  eng.nCurrent = (text.empty() || *end != 0) ? 0 : static_cast<int>(v);
}

int Compare(const FINFO& a, const FINFO& b) {
  if (a.Size != b.Size) return a.Size < b.Size ? -1 : 1;
  const int c = a.Target().compare(b.Target());
  // string::compare promises only a sign, so its result is reduced to -1, 0 or 1.
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void DirectoryChange(TEngine& eng, SearchHost& host) {
  // Raised before events are handled, so code polling it during ProcessEvents sees the cancel. It
  // is still set on return.
  eng.bCancel = true;
  host.ProcessEvents();
  host.ClearEqualFiles();
  host.ClearGroups();
  WriteCurrent(eng, host, "");
  eng.nFiles = eng.nGroups = eng.nCurrent = eng.nTotal = 0;
  eng.nSecond = eng.nFirst = eng.nReclaimable = 0;
  host.SetInfoText("");
  ++eng.Generation;
  eng.FileList.clear();
  eng.FileList.shrink_to_fit();
  eng.ClearGroupRecords();
  eng.Unreadable.clear();
  host.ReleasePreview();
  host.UpdateActionStates();
  host.SetCancelEnabled(false);
}

void SearchActionExecute(TEngine& eng, SearchHost& host) {
  DirectoryChange(eng, host);

  std::string mask = host.MaskText();
  if (!mask.empty()) {
    auto masks = host.MaskHistory();
    UpdateHistory(masks, mask);
    host.SetMaskHistory(masks);
  }

  // DirectoryChange leaves the flag set; without this reset the new scan would count as cancelled.
  eng.bCancel = false;
  host.SetSearchRunning(true);

  EventPump pump(host);
  std::vector<std::string> roots;
  for (const std::string& root : host.Roots()) {
    if (root.empty()) continue;  // names no folder
    std::string dir = platform::AbsoluteLexical(root);
    if (dir.back() != '/') dir += '/';
    roots.push_back(std::move(dir));
  }
  // One state serves all roots, so its visited set carries over from one root to the next.
  ScanState state{eng, host, pump, {}, MountRules(roots, host.SubDirectories())};
  host.SetProgress(state.Progress());
  for (const std::string& dir : roots) FindFiles(state, dir);
  host.SetTotal(eng.nTotal);
  ResolveHardLinkTargets(eng);

  // Saved now because the flag is lowered before grouping, which still depends on how the scan
  // ended.
  const bool cancelled = eng.bCancel;
  if (!cancelled) {
    SearchProgress sorting;
    sorting.phase = SearchProgress::Phase::kSorting;
    sorting.files = eng.nTotal;
    host.SetProgress(sorting);
    host.SetStatus("Sorting...");
    host.SetBusyCursor(true);
    host.ProcessEvents();
    SortCatalogue(eng);
    host.SetBusyCursor(false);
  }
  host.SetStatus("");
  eng.bCancel = false;
  // A cancelled scan leaves an unsorted partial catalogue: grouping it would miss duplicates
  // and report a partial truth, so the search ends here.
  if (!cancelled && !eng.FileList.empty()) FindAllActionExecute(eng, host);
  // An incomplete result says so even when it found no group.
  if (!eng.Unreadable.empty()) host.SetInfoText(SummaryText(eng));

  host.SetProgress(SearchProgress{});
  host.SetSearchRunning(false);
  // A group already selected while events were handled is kept.
  if (host.GroupCount() > 0 && !host.HasSelectedGroup()) host.SelectGroup(0);
}

}  // namespace tspot::engine
