/*
 * Keeps in memory what a window would show: the group rows, the files of the listed group and the
 * state of the actions. Selecting a row hands its caption to ListGroup together with this host.
 * equalFiles and equalSelected run in parallel, so the row methods below resize both together.
 */
#include "engine/BasicHost.h"

#include <algorithm>

#include "engine/GroupFinder.h"
#include "platform/CaseFold.h"

namespace tspot::engine {

void BasicHost::SetMaskHistory(const std::vector<std::string>& items) {
  maskHistory = items;
  if (!items.empty()) opts.MaskEdit = items.front();
}

void BasicHost::ProcessEvents() {
  ++processEventsCalls;
  if (onProcessEvents) onProcessEvents();
}

void BasicHost::SetSearchRunning(bool running) {
  searchRunning = running;
  searchActionEnabled = !running;
  cancelEnabled = running;
}

void BasicHost::ClearGroups() {
  groups.clear();
  selectedGroup = -1;
}

void BasicHost::SelectGroup(int row) {
  if (row < 0 || row >= GroupCount()) return;
  selectedGroup = row;
  ListGroup(eng_, *this, groups[static_cast<size_t>(row)].caption);
}

void BasicHost::ClearEqualFiles() {
  equalFiles.clear();
  equalSelected.clear();
}

void BasicHost::AddEqualFile(int index) {
  equalFiles.push_back(index);
  equalSelected.push_back(false);
}

std::vector<int> BasicHost::SortEqualFiles() {
  std::vector<std::pair<std::string, int>> keyed;
  for (int i : equalFiles)
    keyed.emplace_back(platform::ToUpperUtf8(eng_.FileList[static_cast<size_t>(i)].Path()), i);
  // The upper-cased keys are made once, not at each comparison. Paths a.txt and A.txt share a key,
  // so byte order then puts A.txt first.
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return eng_.FileList[static_cast<size_t>(a.second)].Path() <
           eng_.FileList[static_cast<size_t>(b.second)].Path();
  });
  for (size_t k = 0; k < keyed.size(); ++k) equalFiles[k] = keyed[k].second;
  // The flags belong to rows, not to files, so a new order clears them.
  equalSelected.assign(equalFiles.size(), false);
  return equalFiles;
}

}  // namespace tspot::engine
