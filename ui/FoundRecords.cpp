#include "ui/FoundRecords.h"

#include <algorithm>
#include <utility>

namespace tspot::ui {

namespace {

// Sorts the entries of `table` past `settled` by `key` and merges them into the sorted part
// before them. Of entries with the same key added since, the first stays (a stable sort, then
// unique); Add keeps keys already settled out.
template <typename T, typename Key>
void SortNewAndMerge(std::vector<T>& table, size_t& settled, Key key) {
  if (settled == table.size()) return;
  const auto less = [&](const T& a, const T& b) { return key(a) < key(b); };
  const auto mid = table.begin() + static_cast<std::ptrdiff_t>(settled);
  std::stable_sort(mid, table.end(), less);
  table.erase(
      std::unique(mid, table.end(), [&](const T& a, const T& b) { return key(a) == key(b); }),
      table.end());
  std::inplace_merge(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(settled),
                     table.end(), less);
  settled = table.size();
}

}  // namespace

void FoundRecords::Add(int index, engine::FileRecord&& record) {
  // Held since the last look-up: the copy is dropped. Added twice since, both are stored and
  // Settle keeps the first (rare: an entry in two groups of one batch).
  const auto settledEnd = held_.begin() + static_cast<std::ptrdiff_t>(settledHeld_);
  const auto at = std::lower_bound(held_.begin(), settledEnd, index,
                                   [](const Held& h, int i) { return h.index < i; });
  if (at != settledEnd && at->index == index) return;
  held_.push_back({index, static_cast<uint32_t>(store_.size())});
  // The path splits after its last "/" into the folder (kept once) and the name; a path
  // without one (never made by a search) is a name in the folder "".
  const std::string path = record.Path();
  const size_t cut = path.rfind('/') + 1;  // 0 without a "/"
  const std::string_view folderText(path.data(), cut);
  auto folder = folders_.find(folderText);
  if (folder == folders_.end()) {
    const std::string* kept = store_.AddFolder(std::string(folderText));
    folder = folders_.emplace(std::string_view(*kept), kept).first;
  }
  const bool hasTarget = record.HasOwnTarget();
  const std::string target = hasTarget ? record.Target() : std::string();
  store_.Add(std::move(record), folder->second, std::string_view(path).substr(cut), hasTarget,
             target);
}

void FoundRecords::AddGroup(const std::vector<int>& entries) {
  if (entries.empty()) return;
  groups_.push_back({entries.front(), static_cast<uint32_t>(entries_.size()),
                     static_cast<uint32_t>(entries.size())});
  entries_.insert(entries_.end(), entries.begin(), entries.end());
}

void FoundRecords::Settle() const {
  SortNewAndMerge(held_, settledHeld_, [](const Held& h) { return h.index; });
  SortNewAndMerge(groups_, settledGroups_, [](const Group& g) { return g.anchor; });
}

const engine::FileRecord* FoundRecords::Find(int index) const {
  Settle();
  const auto at = std::lower_bound(held_.begin(), held_.end(), index,
                                   [](const Held& h, int i) { return h.index < i; });
  return at != held_.end() && at->index == index ? &store_[at->position] : nullptr;
}

std::span<const int> FoundRecords::EntriesOf(int anchor) const {
  Settle();
  const auto at = std::lower_bound(groups_.begin(), groups_.end(), anchor,
                                   [](const Group& g, int a) { return g.anchor < a; });
  if (at == groups_.end() || at->anchor != anchor) return {};
  return {entries_.data() + at->first, at->count};
}

size_t FoundRecords::Size() const {
  Settle();
  return held_.size();
}

void FoundRecords::Clear() {
  // The views into the store go first; assigning empty containers frees their memory too.
  folders_ = {};
  held_ = {};
  groups_ = {};
  entries_ = {};
  settledHeld_ = settledGroups_ = 0;
  store_ = engine::Catalogue();
}

}  // namespace tspot::ui
