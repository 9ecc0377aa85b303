#include "actions/Marks.h"

#include <algorithm>
#include <string_view>

#include "engine/FileRecord.h"
#include "platform/FileSystem.h"
#include "platform/Wildcard.h"

namespace tspot::actions {

using engine::FileRecord;

namespace {

bool IsReal(const FileRecord& f) {
  return f.Kind() == engine::kPlain || f.Kind() == engine::kHardLink;
}

const FileRecord& At(const engine::SearchResult& eng, int entry) {
  return eng.FileRecords[static_cast<size_t>(entry)];
}

bool Below(const std::string& path, std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder == "/") return path.size() > 1 && path[0] == '/';
  return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

template <class Fn>
void ForEachGroup(const engine::SearchResult& eng, Fn fn) {
  for (size_t g = 0; g < eng.GroupStart.size(); ++g) fn(eng.EntriesOfGroup(g));
}

}  // namespace

void Marks::Set(int entry, bool marked) {
  if (marked)
    marked_.insert(entry);
  else
    marked_.erase(entry);
}

void Marks::Drop(const std::unordered_set<int>& entries) {
  for (int e : entries) marked_.erase(e);
}

std::vector<int> Marks::Entries() const {
  std::vector<int> out(marked_.begin(), marked_.end());
  std::sort(out.begin(), out.end());
  return out;
}

void Marks::MarkAllButKept(const engine::SearchResult& eng) {
  ForEachGroup(eng, [&](std::span<const int> group) {
    std::vector<const FileRecord*> rows;
    for (int e : group) rows.push_back(&At(eng, e));
    const int kept = eng.Keep.Pick(rows);
    // Without a real file to keep, removing any name would lose the contents: none is marked.
    if (kept < 0) return;
    const platform::FileId keptId = rows[static_cast<size_t>(kept)]->Id;
    for (size_t r = 0; r < rows.size(); ++r) {
      const int e = group[r];
      const bool stays = static_cast<int>(r) == kept || (keptId.valid() && rows[r]->Id == keptId) ||
                         eng.Keep.InKeepFolder(rows[r]->Path());
      Set(e, !stays);
    }
  });
}

int Marks::MarkUnder(const engine::SearchResult& eng, const std::string& folder) {
  int added = 0;
  ForEachGroup(eng, [&](std::span<const int> group) {
    for (int e : group)
      if (!IsMarked(e) && Below(At(eng, e).Path(), folder)) {
        Set(e, true);
        ++added;
      }
  });
  return added;
}

bool Marks::Matches(const std::string& pattern, const std::string& path) {
  if (pattern.empty()) return false;
  if (pattern.find_first_of("*?") == std::string::npos)
    return path.find(pattern) != std::string::npos;
  auto whole = [&](std::string_view text) {
    return platform::MatchWildcard<char>(pattern, text, [](std::string_view, size_t) {
             return size_t{1};
           }) == platform::WildcardResult::kMatch;
  };
  // A pattern with a "/" is taken against the whole path, one without against the name.
  if (pattern.find('/') != std::string::npos) return whole(path);
  return whole(platform::BaseName(path));
}

int Marks::MarkMatching(const engine::SearchResult& eng, const std::string& pattern) {
  int added = 0;
  ForEachGroup(eng, [&](std::span<const int> group) {
    for (int e : group)
      if (!IsMarked(e) && Matches(pattern, At(eng, e).Path())) {
        Set(e, true);
        ++added;
      }
  });
  return added;
}

std::vector<int> Marks::Invert(const engine::SearchResult& eng) {
  std::vector<int> leftAlone;
  ForEachGroup(eng, [&](std::span<const int> group) {
    // After the turn, the files unmarked now would be the marked ones: a group keeps a file
    // only when some real file of it is marked now.
    bool keeps = false;
    for (int e : group) keeps = keeps || (IsMarked(e) && IsReal(At(eng, e)));
    if (!keeps) {
      leftAlone.push_back(group.front());
      return;
    }
    for (int e : group) Toggle(e);
  });
  return leftAlone;
}

Marks::Counts Marks::Count(const engine::SearchResult& eng) const {
  Counts c;
  c.files = Size();
  ForEachGroup(eng, [&](std::span<const int> group) {
    // Identities some unmarked name of the group keeps on disk; among them a real file to keep.
    std::unordered_set<platform::FileId, platform::FileIdHash> stays, freed;
    bool keeps = false;
    for (int e : group) {
      if (IsMarked(e)) continue;
      const FileRecord& f = At(eng, e);
      if (f.Id.valid()) stays.insert(f.Id);
      keeps = keeps || IsReal(f);
    }
    // A group wholly marked is refused when acted on: it frees nothing.
    if (!keeps) return;
    for (int e : group) {
      const FileRecord& f = At(eng, e);
      if (!IsMarked(e) || !IsReal(f) || !f.Id.valid() || stays.count(f.Id)) continue;
      if (freed.insert(f.Id).second) c.bytes += f.Size;
    }
  });
  return c;
}

}  // namespace tspot::actions
