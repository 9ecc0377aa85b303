#include "engine/Reclaimable.h"

#include <unordered_set>

#include "engine/SearchProgress.h"
#include "engine/SizeFormat.h"

namespace tspot::engine {

int64_t GroupReclaimable(const SearchResult& eng, std::span<const int> entries, int64_t size) {
  if (size <= 0 || entries.empty()) return 0;
  std::vector<const FileRecord*> rows;
  rows.reserve(entries.size());
  for (int e : entries) rows.push_back(&eng.FileRecords[static_cast<size_t>(e)]);
  return GroupReclaimable(eng.Keep, rows, size);
}

int64_t GroupReclaimable(const KeepPolicy& keep, const std::vector<const FileRecord*>& given,
                         int64_t size) {
  if (size <= 0 || given.empty()) return 0;
  std::vector<const FileRecord*> rows;
  rows.reserve(given.size());
  for (const FileRecord* f : given)
    if (f) rows.push_back(f);
  if (rows.empty()) return 0;
  const int kept = keep.Pick(rows);
  if (kept < 0) return 0;  // no real file: only links, whose removal frees nothing

  // Files that stay: the kept one and every file with a name under a keep folder.
  std::unordered_set<platform::FileId, platform::FileIdHash> stays{
      rows[static_cast<size_t>(kept)]->Id};
  for (const FileRecord* f : rows)
    if (f->Id.valid() && !keep.keepFolders.empty() && keep.InKeepFolder(f->Path()))
      stays.insert(f->Id);

  std::unordered_set<platform::FileId, platform::FileIdHash> freed;
  for (const FileRecord* f : rows) {
    // A link or shortcut stands for its target, which is counted through its own entry when
    // the group holds it; a file whose identity is unknown cannot be told from the others.
    if ((f->Kind() != kPlain && f->Kind() != kHardLink) || !f->Id.valid()) continue;
    if (stays.count(f->Id) == 0) freed.insert(f->Id);
  }
  return size * static_cast<int64_t>(freed.size());
}

int64_t Reclaimable(const SearchResult& eng) {
  int64_t total = 0;
  for (size_t r = 0; r < eng.GroupStart.size(); ++r) {
    const std::span<const int> group = eng.EntriesOfGroup(r);
    total += GroupReclaimable(eng, group, eng.FileRecords[static_cast<size_t>(group.front())].Size);
  }
  return total;
}

std::string ReclaimableText(int64_t bytes) {
  std::string text = "Reclaimable: " + ShortSize(bytes);
  if (bytes >= 1024) text += " (" + FormatCount(bytes) + " bytes)";
  return text;
}

}  // namespace tspot::engine
