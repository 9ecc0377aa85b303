#include "engine/RootSpan.h"

#include <unordered_set>

#include "platform/FileSystem.h"

namespace tspot::engine {

RootSpan::RootSpan(const std::vector<std::string>& roots) {
  for (const std::string& root : roots) {
    if (root.empty()) continue;
    std::string dir = platform::AbsoluteLexical(root);
    if (dir.back() != '/') dir += '/';
    roots_.push_back(std::move(dir));
  }
}

int RootSpan::RootOf(std::string_view path) const {
  int best = -1;
  for (size_t k = 0; k < roots_.size(); ++k)
    if (path.starts_with(roots_[k]) &&
        (best < 0 || roots_[k].size() > roots_[static_cast<size_t>(best)].size()))
      best = static_cast<int>(k);
  return best;
}

bool RootSpan::Spans(const SearchResult& eng, std::span<const int> entries) const {
  // Two identities and two roots among the entries always make such a pair: take a file X
  // under root r1 and an entry under r2; if that entry is not X itself, done; else any third
  // identity Z lies under a root other than r1 or r2, and pairs with X's name there.
  std::unordered_set<platform::FileId, platform::FileIdHash> ids;
  size_t unknown = 0;  // entries without identity: each a file of its own
  int firstRoot = -1;
  bool twoRoots = false;
  for (int e : entries) {
    const FileRecord& f = eng.FileRecords[static_cast<size_t>(e)];
    if (f.Id.valid())
      ids.insert(f.Id);
    else
      ++unknown;
    const int root = RootOf(f.Path());
    if (firstRoot < 0)
      firstRoot = root;
    else if (root >= 0 && root != firstRoot)
      twoRoots = true;
    if (twoRoots && ids.size() + unknown >= 2) return true;
  }
  return false;
}

}  // namespace tspot::engine
