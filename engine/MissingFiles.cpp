/*
 * Settles which files under the roots have no copy under the reference folder, and words the
 * result. MarkReference runs first and splits the catalogue into reference and root entries.
 * PresentItems then judges one classified run at a time and leaves the SearchResult alone.
 * FinishMissing needs the filled Missing list, and the summary text reads the totals it leaves.
 */
#include "engine/MissingFiles.h"

#include <algorithm>
#include <unordered_set>

#include "engine/IsEqual.h"
#include "engine/SearchProgress.h"
#include "platform/CaseFold.h"
#include "platform/FileSystem.h"

namespace tspot::engine {

ReferenceFolder::ReferenceFolder(const std::string& folder)
    : dir_(platform::AbsoluteLexical(folder)) {
  // The closing slash keeps "/data/ref" from holding "/data/ref2/x"; the folder "/" gets no second
  // one.
  if (dir_.empty() || dir_.back() != '/') dir_ += '/';
}

bool ReferenceFolder::Holds(std::string_view path) const {
  return path.starts_with(dir_);
}

void MarkReference(SearchResult& eng, const std::string& reference) {
  const ReferenceFolder ref(reference);
  eng.ReferenceSearch = true;
  eng.Missing.clear();
  eng.MissingBytes = 0;
  eng.InReference.assign(eng.FileRecords.size(), 0);
  eng.RootFileCount = 0;
  for (size_t k = 0; k < eng.FileRecords.size(); ++k) {
    if (ref.Holds(eng.FileRecords[k].Path()))
      eng.InReference[k] = 1;
    else
      ++eng.RootFileCount;
  }
}

std::vector<char> PresentItems(const Run& run, const std::vector<ItemOutcome>& out,
                               const std::vector<char>& inReference,
                               const std::atomic<bool>* stop) {
  const size_t n = run.items.size();
  // Items start as present and only the end of the second loop clears one, so each early continue
  // leaves its item unlisted.
  std::vector<char> present(n, 1);
  std::vector<size_t> refs;
  std::unordered_set<platform::FileId, platform::FileIdHash> refIds;
  // References are gathered in a pass of their own, since a root item may come before its copy in
  // the run. `out` runs parallel to run.items, while `inReference` goes by catalogue index.
  for (size_t k = 0; k < n; ++k) {
    if (!inReference[static_cast<size_t>(run.items[k].index)]) continue;
    refs.push_back(k);
    if (out[k].exists && out[k].id.valid()) refIds.insert(out[k].id);
  }
  // Under "Same name" a copy counts only under an equal name (case folded).
  auto nameKey = [&](size_t k) {
    return platform::ToUpperUtf8(platform::BaseName(run.items[k].name));
  };
  // Every byte compared: a copy that differs in its last byte is no copy.
  const CompareOptions whole{false, -1};
  for (size_t k = 0; k < n; ++k) {
    if (inReference[static_cast<size_t>(run.items[k].index)]) continue;
    const ItemOutcome& o = out[k];
    if (!o.exists || o.err != 0) continue;  // gone since the scan, or unreadable (told)
    if (o.id.valid() && refIds.count(o.id) != 0) continue;  // a name of a reference file
    bool found = false;
    for (size_t r : refs) {
      const ItemOutcome& q = out[r];
      if (o.cls < 0 || q.cls != o.cls) continue;
      if (run.opts.sameName && nameKey(k) != nameKey(r)) continue;
      // If either of the two outcomes rests on a digest, the byte comparison below is needed.
      if (!o.byDigest && !q.byDigest) {
        found = true;  // the classifier compared their bytes
        break;
      }
      // Equal digests propose; the bytes decide.
      FileRecord a(run.items[r].name), b(run.items[k].name);
      a.Size = b.Size = run.size;
      if (IsEqual(a, b, whole, stop)) {
        found = true;
        break;
      }
    }
    if (!found) present[k] = 0;
  }
  return present;
}

void FinishMissing(SearchResult& eng) {
  std::sort(eng.Missing.begin(), eng.Missing.end());
  eng.Missing.erase(std::unique(eng.Missing.begin(), eng.Missing.end()), eng.Missing.end());
  // A file with several names under the roots is missing once.
  std::unordered_set<platform::FileId, platform::FileIdHash> seen;
  // Summed from zero, so a second call gives the same figure. Two missing names of one 5 MiB file
  // stay two entries in Missing but add 5 MiB once; a negative size adds nothing.
  eng.MissingBytes = 0;
  for (int e : eng.Missing) {
    const FileRecord& f = eng.FileRecords[static_cast<size_t>(e)];
    if (f.Id.valid() && !seen.insert(f.Id).second) continue;
    eng.MissingBytes += std::max<int64_t>(f.Size, 0);
  }
}

bool ContainedInReference(const SearchResult& eng) {
  // An empty Missing proves nothing alone: an unreadable path or a cancelled search may have left
  // a file unjudged.
  return eng.ReferenceSearch && eng.Missing.empty() && eng.Unreadable.empty() && !eng.Cancelled;
}

std::string MissingSummaryText(const SearchResult& eng, std::string_view roots,
                               std::string_view reference) {
  const auto files = [](int n) { return std::to_string(n) + (n == 1 ? " file" : " files"); };
  std::string text;
  if (ContainedInReference(eng) && eng.RootFileCount == 0) {
    text = "No file under ";
    text += roots;
    text += " to look for under ";
    text += reference;
  } else if (ContainedInReference(eng)) {
    text = "Every file under ";
    text += roots;
    text += " has a copy under ";
    text += reference;
    text += " (" + files(eng.RootFileCount) + " searched)";
  } else {
    // Also reached with nothing missing when the result is incomplete: four root files and one
    // unreadable path give "0 of 4 files", and ", 1 unreadable" at the end.
    text = std::to_string(eng.Missing.size()) + " of " + files(eng.RootFileCount) + " under ";
    text += roots;
    text += eng.Missing.size() == 1 ? " has no copy under " : " have no copy under ";
    text += reference;
    text += ", " + ShortSize(eng.MissingBytes);
  }
  if (!eng.Unreadable.empty()) text += ", " + std::to_string(eng.Unreadable.size()) + " unreadable";
  return text;
}

}  // namespace tspot::engine
