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

std::vector<std::string> SplitDirectories(const std::string& text) {
  std::vector<std::string> roots;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) roots.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return roots;
}

void WriteCurrent(TEngine& eng, SearchHost& host, const std::string& text) {
  host.SetCurrentText(text);
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  eng.nCurrent = (text.empty() || *end != 0) ? 0 : static_cast<int>(v);
}

int Compare(const FINFO& a, const FINFO& b) {
  if (a.Size != b.Size) return a.Size < b.Size ? -1 : 1;
  const int c = a.Target().compare(b.Target());
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void SortCatalogue(TEngine& eng) {
  // Sorts (size, index) keys without touching a record. Then each run of one size is ordered
  // by Target: the run's Targets are copied once, side by side into one buffer, and sorted
  // there (a large run compares its entries many times; reading them from the records would
  // chase the catalogue's pointers at random each time). The index breaks ties as a stable
  // sort would. Then each record moves once along the cycles of the permutation: no second
  // catalogue.
  auto& list = eng.FileList;
  const size_t n = list.size();
  struct Key {
    int64_t size;
    uint32_t index;
  };
  std::vector<Key> keys(n);
  for (size_t i = 0; i < n; ++i) keys[i] = Key{list[i].Size, static_cast<uint32_t>(i)};
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.size != b.size ? a.size < b.size : a.index < b.index;
  });
  struct Text {
    size_t offset, length;
    uint32_t index;
  };
  std::string buffer;
  std::vector<Text> texts;
  for (size_t b = 0; b < n;) {
    size_t e = b + 1;
    while (e < n && keys[e].size == keys[b].size) ++e;
    if (e - b >= 2) {
      buffer.clear();
      texts.clear();
      for (size_t k = b; k < e; ++k) {
        const auto [head, tail] = list[keys[k].index].TargetPieces();
        texts.push_back({buffer.size(), head.size() + tail.size(), keys[k].index});
        buffer += head;
        buffer += tail;
      }
      const std::string_view all = buffer;
      std::sort(texts.begin(), texts.end(), [&](const Text& x, const Text& y) {
        const int c = all.substr(x.offset, x.length).compare(all.substr(y.offset, y.length));
        return c != 0 ? c < 0 : x.index < y.index;
      });
      for (size_t k = b; k < e; ++k) keys[k].index = texts[k - b].index;
    }
    b = e;
  }
  buffer = {};
  texts = {};
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = keys[i].index;
  keys = {};
  // order[i] is the old position of the record that belongs at i. Each visited place is
  // marked by setting order[i] = i.
  for (size_t start = 0; start < n; ++start) {
    if (order[start] == start) continue;
    FINFO held = std::move(list[start]);
    size_t i = start;
    while (order[i] != start) {
      size_t from = order[i];
      list[i] = std::move(list[from]);
      order[i] = static_cast<uint32_t>(i);
      i = from;
    }
    list[i] = std::move(held);
    order[i] = static_cast<uint32_t>(i);
  }
}

void DirectoryChange(TEngine& eng, SearchHost& host) {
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
  std::string text = host.DirectoryText();
  // One trailing "/" is dropped for the history ("/data/" is kept as "/data"), but never the
  // "/" that is a whole root by itself ("/" or "a;/").
  if (text.size() > 1 && text.back() == '/' && text[text.size() - 2] != ';') text.pop_back();
  if (text.empty()) return;

  auto dirs = host.DirectoryHistory();
  UpdateHistory(dirs, text);
  host.SetDirectoryHistory(dirs);

  DirectoryChange(eng, host);

  std::string mask = host.MaskText();
  if (!mask.empty()) {
    auto masks = host.MaskHistory();
    UpdateHistory(masks, mask);
    host.SetMaskHistory(masks);
  }

  eng.bCancel = false;
  host.SetSearchRunning(true);

  EventPump pump(host);
  std::vector<std::string> roots;
  for (const std::string& root : SplitDirectories(host.DirectoryText())) {
    std::string dir = platform::AbsoluteLexical(root);
    if (dir.back() != '/') dir += '/';
    roots.push_back(std::move(dir));
  }
  ScanState state{eng, host, pump, {}, MountRules(roots, host.SubDirectories())};
  host.SetProgress(state.Progress());
  for (const std::string& dir : roots) FindFiles(state, dir);
  host.SetTotal(eng.nTotal);
  ResolveHardLinkTargets(eng);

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
  if (host.GroupCount() > 0 && !host.HasSelectedGroup()) host.SelectGroup(0);
}

}  // namespace tspot::engine
