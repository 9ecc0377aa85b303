// The group listing: the members of one group as they are now.
#include "engine/GroupListing.h"

#include <algorithm>
#include <atomic>
#include <span>
#include <unordered_map>

#include "engine/IsEqual.h"
#include "platform/CaseFold.h"
#include "platform/FileSystem.h"

namespace tspot::engine {

namespace {

class Listing {
 public:
  Listing(const SearchResult& eng, const CompareOptions& opts, bool asFound,
          const std::atomic<bool>* stop)
      : eng_(eng), opts_(opts), asFound_(asFound), stop_(stop) {}
  GroupListing Run(int anchor);

 private:
  struct Now {
    bool exists = false;
    bool fresh = false;  // still the file the scan saw: cached results hold for it
    platform::FileId id;
    int64_t size = -1;
  };
  enum class Eq { kNo, kYes, kStopped };

  bool Stopped() const { return stop_ && stop_->load(std::memory_order_relaxed); }
  const Now& StatOf(int k);
  bool AnchorExists(int k);
  bool AsFoundAnchor(int k) const;
  bool Members(int a, std::vector<int>& members);
  bool KnownMembers(int a, int ga, std::vector<int>& members);
  bool Take(int a, int j, bool aFresh, std::vector<int>& members);
  Eq Equal(int a, int j, bool aFresh);
  Eq ReadAndCompare(int a, int j);

  const SearchResult& eng_;
  const CompareOptions opts_;
  const bool asFound_;
  const std::atomic<bool>* stop_;
  bool cache_ = false;
  std::unordered_map<int, Now> now_;
};

const Listing::Now& Listing::StatOf(int k) {
  auto [it, isNew] = now_.try_emplace(k);
  if (!isNew) return it->second;
  const FileRecord& f = eng_.FileRecords[static_cast<size_t>(k)];
  Now& n = it->second;
  auto st = platform::Stat(ContentName(f));
  if (st && S_ISREG(st->st_mode)) {
    n.exists = true;
    n.id = platform::IdOf(*st);
    n.size = static_cast<int64_t>(st->st_size);
    n.fresh = f.Size >= 0 && n.id == f.Id && platform::MTimeNs(*st) == f.MTime &&
              static_cast<int64_t>(st->st_size) == f.Size;
  }
  return n;
}

// The console lists each group as the search found it: the group's anchor, seen unchanged by
// the search, stands without another look.
bool Listing::AsFoundAnchor(int k) const {
  if (!cache_ || !asFound_) return false;
  const size_t e = static_cast<size_t>(k);
  const int g = eng_.GroupOf[e];
  return g >= 0 && eng_.ClassOf[e] != -2 && eng_.EntriesOfGroup(static_cast<size_t>(g))[0] == k;
}

// The entry's own path is an existing regular file (links followed).
bool Listing::AnchorExists(int k) {
  const FileRecord& f = eng_.FileRecords[static_cast<size_t>(k)];
  if (!f.HasOwnTarget() || f.Target().empty()) return StatOf(k).exists;
  return platform::FileExists(f.Path());
}

// Reads both files and compares them; a stop abandons the comparison.
Listing::Eq Listing::ReadAndCompare(int a, int j) {
  const bool equal = IsEqual(eng_.FileRecords[static_cast<size_t>(a)],
                             eng_.FileRecords[static_cast<size_t>(j)], opts_, stop_);
  if (Stopped()) return Eq::kStopped;
  return equal ? Eq::kYes : Eq::kNo;
}

Listing::Eq Listing::Equal(int a, int j, bool aFresh) {
  const Now& nj = StatOf(j);
  if (!nj.exists) return Eq::kNo;
  const Now& na = StatOf(a);
  if (na.exists && na.id == nj.id) return Eq::kYes;
  const FileRecord& fa = eng_.FileRecords[static_cast<size_t>(a)];
  const FileRecord& fj = eng_.FileRecords[static_cast<size_t>(j)];
  if (opts_.sameName && !platform::EqualsIgnoreCase(platform::BaseName(ContentName(fa)),
                                                    platform::BaseName(ContentName(fj))))
    return Eq::kNo;
  // Without the search's records (a catalogue not grouped) every pair is read.
  const int cj = cache_ ? eng_.ClassOf[static_cast<size_t>(j)] : -2;
  if (aFresh && nj.fresh && cj != -2) {
    const int ca = eng_.ClassOf[static_cast<size_t>(a)];
    return ca >= 0 && ca == cj ? Eq::kYes : Eq::kNo;
  }
  return ReadAndCompare(a, j);
}

// Adds j to `members` when it is equal to a. False when stopped.
bool Listing::Take(int a, int j, bool aFresh, std::vector<int>& members) {
  const Eq eq = Equal(a, j, aFresh);
  if (eq == Eq::kStopped) return false;
  if (eq == Eq::kYes) members.push_back(j);
  return !Stopped();
}

// The later entries of a's size that are equal to a. False when stopped.
bool Listing::Members(int a, std::vector<int>& members) {
  members.clear();
  const auto& list = eng_.FileRecords;
  const int n = static_cast<int>(list.size());
  const FileRecord& fa = list[static_cast<size_t>(a)];
  const bool aFresh =
      cache_ && eng_.ClassOf[static_cast<size_t>(a)] != -2 && (AsFoundAnchor(a) || StatOf(a).fresh);
  const int ga = cache_ ? eng_.GroupOf[static_cast<size_t>(a)] : -1;
  const int ca = cache_ ? eng_.ClassOf[static_cast<size_t>(a)] : -2;
  if (aFresh && ga >= 0) return KnownMembers(a, ga, members);
  for (int j = a + 1; j < n && list[static_cast<size_t>(j)].Size == fa.Size; ++j) {
    if (cache_) {
      const int gj = eng_.GroupOf[static_cast<size_t>(j)];
      if (gj >= 0 && gj != ga) continue;  // the search listed it in another group
      if (aFresh) {
        // What the search proved different stays different; only entries of a's class, of
        // a's file, or not settled by the search are looked at again.
        const int cj = eng_.ClassOf[static_cast<size_t>(j)];
        const bool sameFile = fa.Id.valid() && list[static_cast<size_t>(j)].Id == fa.Id;
        if (!((ca >= 0 && cj == ca) || cj == -2 || sameFile)) continue;
      }
    }
    if (!Take(a, j, aFresh, members)) return false;
  }
  return true;
}

// The members of a's group when the search settled a: the later entries the search put in
// a's group, and the later entries of a's size it could not settle. Every other entry of the
// run was proved different, so the cost is that of the group, not of its size run.
bool Listing::KnownMembers(int a, int ga, std::vector<int>& members) {
  const auto& list = eng_.FileRecords;
  const std::span<const int> group = eng_.EntriesOfGroup(static_cast<size_t>(ga));
  std::vector<int> candidates(std::upper_bound(group.begin(), group.end(), a), group.end());
  const int64_t size = list[static_cast<size_t>(a)].Size;
  for (auto it = std::upper_bound(eng_.Unsettled.begin(), eng_.Unsettled.end(), a);
       it != eng_.Unsettled.end() && list[static_cast<size_t>(*it)].Size == size; ++it)
    candidates.push_back(*it);
  std::sort(candidates.begin(), candidates.end());
  const bool asFound = AsFoundAnchor(a);
  for (int j : candidates) {
    // The console lists what the search found as it found it: members it saw unchanged need
    // no second look.
    if (asFound && eng_.ClassOf[static_cast<size_t>(j)] != -2 &&
        eng_.GroupOf[static_cast<size_t>(j)] == ga) {
      members.push_back(j);
      continue;
    }
    if (!Take(a, j, true, members)) return false;
  }
  return true;
}

GroupListing Listing::Run(int anchor) {
  GroupListing out;
  out.partialLimit = eng_.PartialLimit;
  const int n = static_cast<int>(eng_.FileRecords.size());
  if (anchor >= n || anchor < 0) anchor = 0;
  cache_ = eng_.GroupOf.size() == static_cast<size_t>(n) &&
           eng_.ClassOf.size() == static_cast<size_t>(n);

  const auto& list = eng_.FileRecords;
  std::vector<int> members;
  int a = anchor;
  bool found = false;
  while (!found && a < n) {
    if (Stopped()) {
      out.stopped = true;
      return out;
    }
    const bool hasPeer =
        a + 1 < n && list[static_cast<size_t>(a + 1)].Size == list[static_cast<size_t>(a)].Size;
    if (hasPeer && (AsFoundAnchor(a) || AnchorExists(a))) {
      if (!Members(a, members)) {
        out.stopped = true;
        return out;
      }
      found = !members.empty();
    }
    if (!found) ++a;
  }
  if (!found) return out;

  // A group listed under "Compare first" is equal over that range only. The value is only
  // ever lowered until the next search: members may rest on the search's own comparison.
  if (const int64_t size = list[static_cast<size_t>(a)].Size, limit = opts_.limit;
      limit >= 0 && (size < 0 || size > limit) &&
      (out.partialLimit < 0 || limit < out.partialLimit))
    out.partialLimit = limit;
  out.entries.reserve(members.size() + 1);
  out.entries.push_back(a);
  out.entries.insert(out.entries.end(), members.begin(), members.end());
  out.next = members.back() + 1;
  return out;
}

}  // namespace

std::vector<bool> PreSelect(const KeepPolicy& keep, const std::vector<const FileRecord*>& rows) {
  std::vector<bool> selected(rows.size(), false);
  // Removing a name of the kept file (a hard link of it, a link or shortcut to it) frees
  // nothing: such rows are never selected.
  if (!keep.IsDefault()) {
    // Every file but the kept one, and never a file under a keep folder.
    const int kept = keep.Pick(rows);
    const platform::FileId keptId =
        kept >= 0 ? rows[static_cast<size_t>(kept)]->Id : platform::FileId{};
    for (size_t r = 0; r < rows.size(); ++r)
      selected[r] = static_cast<int>(r) != kept && !(keptId.valid() && rows[r]->Id == keptId) &&
                    !keep.InKeepFolder(rows[r]->Path());
    return selected;
  }
  bool any = false;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (LooksLikeCopy(rows[r]->Path())) {
      selected[r] = true;
      any = true;
    }
  }
  if (!any && !selected.empty()) selected.back() = true;
  // The file kept is then the one the keep rule picks among the rows left unselected.
  std::vector<const FileRecord*> unselected(rows);
  for (size_t r = 0; r < rows.size(); ++r)
    if (selected[r]) unselected[r] = nullptr;
  const int stays = keep.Pick(unselected);
  if (stays < 0) return selected;
  const platform::FileId stayId = rows[static_cast<size_t>(stays)]->Id;
  if (!stayId.valid()) return selected;
  any = false;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r]->Id == stayId) selected[r] = false;
    any = any || selected[r];
  }
  // Else the last row that is not a name of the kept file (which stays the one kept).
  for (size_t r = rows.size(); !any && r-- > 0;) {
    if (static_cast<int>(r) != stays && !(rows[r]->Id == stayId)) {
      selected[r] = true;
      any = true;
    }
  }
  return selected;
}

std::vector<bool> PreSelect(const SearchResult& eng, const std::vector<int>& order) {
  std::vector<const FileRecord*> rows;
  rows.reserve(order.size());
  for (int e : order) rows.push_back(&eng.FileRecords[static_cast<size_t>(e)]);
  return PreSelect(eng.Keep, rows);
}

bool LooksLikeCopy(const std::string& path) {
  for (const char* mark : {" - copia", " - copy", "Copia de", "Copy of"})
    if (path.find(mark) != std::string::npos) return true;
  return false;
}

GroupListing ListGroup(const SearchResult& eng, int anchor, const CompareOptions& opts,
                       bool asFound, const std::atomic<bool>* stop) {
  return Listing(eng, opts, asFound, stop).Run(anchor);
}

}  // namespace tspot::engine
