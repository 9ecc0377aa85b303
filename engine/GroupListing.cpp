// The group listing: the members of one group as rows of the equal-files list.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <unordered_map>

#include "engine/CompareOptions.h"
#include "engine/EventPump.h"
#include "engine/GroupFinder.h"
#include "engine/IsEqual.h"
#include "engine/SearchDriver.h"
#include "platform/CaseFold.h"
#include "platform/FileSystem.h"

namespace tspot::engine {

namespace {

class Listing {
 public:
  Listing(TEngine& eng, SearchHost& host)
      : eng_(eng),
        host_(host),
        pump_(host),
        generation_(++eng.ListingGeneration),
        catalogue_(eng.Generation) {}
  void Run();

 private:
  struct Now {
    bool exists = false;
    bool fresh = false;  // still the file the scan saw: cached results hold for it
    platform::FileId id;
    int64_t size = -1;
  };
  enum class Eq { kNo, kYes, kSuperseded };

  // Another listing started inside this one, or a reset emptied the catalogue meanwhile.
  bool Superseded() const {
    return eng_.ListingGeneration != generation_ || eng_.Generation != catalogue_;
  }
  const Now& StatOf(int k);
  bool AnchorExists(int k);
  bool AsFoundAnchor(int k) const;
  bool Members(int a, std::vector<int>& members);
  bool KnownMembers(int a, int ga, std::vector<int>& members);
  bool Take(int a, int j, bool aFresh, std::vector<int>& members);
  Eq Equal(int a, int j, bool aFresh);
  Eq ReadAndCompare(int a, int j);
  void Pump(int anchor);

  TEngine& eng_;
  SearchHost& host_;
  EventPump pump_;
  const unsigned generation_;
  const unsigned catalogue_;
  CompareOptions opts_;
  bool cache_ = false;
  std::unordered_map<int, Now> now_;
};

const Listing::Now& Listing::StatOf(int k) {
  auto [it, isNew] = now_.try_emplace(k);
  if (!isNew) return it->second;
  const FINFO& f = eng_.FileList[static_cast<size_t>(k)];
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
  if (!cache_ || !eng_.ListAsFound) return false;
  const size_t e = static_cast<size_t>(k);
  const int g = eng_.GroupOf[e];
  return g >= 0 && eng_.ClassOf[e] != -2 && eng_.EntriesOfGroup(static_cast<size_t>(g))[0] == k;
}

// The entry's own path is an existing regular file (links followed).
bool Listing::AnchorExists(int k) {
  const FINFO& f = eng_.FileList[static_cast<size_t>(k)];
  if (!f.HasOwnTarget() || f.Target().empty()) return StatOf(k).exists;
  return platform::FileExists(f.Path());
}

void Listing::Pump(int anchor) {
  if (!pump_.Due()) return;
  WriteCurrent(eng_, host_, std::to_string(anchor));
  pump_.Now();
}

// Compares the files on a helper thread while the host keeps handling events.
Listing::Eq Listing::ReadAndCompare(int a, int j) {
  const FINFO& ra = eng_.FileList[static_cast<size_t>(a)];
  const FINFO& rj = eng_.FileList[static_cast<size_t>(j)];
  // Up to 1 MiB is compared at once; larger files on a helper thread.
  const int64_t bytes =
      ra.Size >= 0 ? ComparedRange(ra.Size, opts_.limit) : std::min(StatOf(a).size, StatOf(j).size);
  if (bytes <= (int64_t{1} << 20)) return IsEqual(ra, rj, opts_) ? Eq::kYes : Eq::kNo;
  FINFO fa = ra;
  FINFO fj = rj;
  std::atomic<bool> stop{false};
  std::packaged_task<bool()> task([&] { return IsEqual(fa, fj, opts_, &stop); });
  auto result = task.get_future();
  std::thread worker(std::move(task));
  while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    Pump(a);
    if (Superseded() || eng_.bCancel) {
      stop = true;
      worker.join();
      return Eq::kSuperseded;
    }
  }
  worker.join();
  return result.get() ? Eq::kYes : Eq::kNo;
}

Listing::Eq Listing::Equal(int a, int j, bool aFresh) {
  const Now& nj = StatOf(j);
  if (!nj.exists) return Eq::kNo;
  const Now& na = StatOf(a);
  if (na.exists && na.id == nj.id) return Eq::kYes;
  const FINFO& fa = eng_.FileList[static_cast<size_t>(a)];
  const FINFO& fj = eng_.FileList[static_cast<size_t>(j)];
  if (opts_.sameName && !platform::EqualsIgnoreCase(platform::BaseName(ContentName(fa)),
                                                    platform::BaseName(ContentName(fj))))
    return Eq::kNo;
  const int cj = eng_.ClassOf[static_cast<size_t>(j)];
  if (aFresh && nj.fresh && cj != -2) {
    const int ca = eng_.ClassOf[static_cast<size_t>(a)];
    return ca >= 0 && ca == cj ? Eq::kYes : Eq::kNo;
  }
  return ReadAndCompare(a, j);
}

// Adds j to `members` when it is equal to a. False when superseded or cancelled.
bool Listing::Take(int a, int j, bool aFresh, std::vector<int>& members) {
  const Eq eq = Equal(a, j, aFresh);
  if (eq == Eq::kSuperseded) return false;
  if (eq == Eq::kYes) members.push_back(j);
  Pump(a);
  return !Superseded();
}

// The later entries of a's size that are equal to a. False when superseded or cancelled.
bool Listing::Members(int a, std::vector<int>& members) {
  members.clear();
  const auto& list = eng_.FileList;
  const int n = static_cast<int>(list.size());
  const FINFO& fa = list[static_cast<size_t>(a)];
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
  const auto& list = eng_.FileList;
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

void Listing::Run() {
  eng_.bCancel = false;
  const int n = static_cast<int>(eng_.FileList.size());
  if (eng_.nCurrent >= n || eng_.nCurrent < 0) eng_.nCurrent = 0;
  host_.SetStatus("");
  host_.ClearEqualFiles();
  opts_ = ReadCompareOptions(host_);
  cache_ = eng_.GroupOf.size() == static_cast<size_t>(n) &&
           eng_.ClassOf.size() == static_cast<size_t>(n);

  const auto& list = eng_.FileList;
  std::vector<int> members;
  int a = eng_.nCurrent;
  bool found = false;
  while (!eng_.bCancel && !found && a < n) {
    const bool hasPeer =
        a + 1 < n && list[static_cast<size_t>(a + 1)].Size == list[static_cast<size_t>(a)].Size;
    if (hasPeer && (AsFoundAnchor(a) || AnchorExists(a))) {
      if (!Members(a, members)) return;
      found = !members.empty();
    }
    if (!found) ++a;
    Pump(a);
    if (Superseded()) return;
  }
  if (Superseded()) return;
  if (!found) {
    WriteCurrent(eng_, host_, "");
    host_.SetStatus("Nothing found");
    host_.ReleasePreview();
    return;
  }

  // A group listed under "Compare first" is equal over that range only. The value is only
  // ever lowered until the next search: members may rest on the search's own comparison.
  if (const int64_t size = list[static_cast<size_t>(a)].Size, limit = opts_.limit;
      limit >= 0 && (size < 0 || size > limit) &&
      (eng_.PartialLimit < 0 || limit < eng_.PartialLimit))
    eng_.PartialLimit = limit;
  AddFile(eng_, host_, a);
  for (int j : members) AddFile(eng_, host_, j);
  std::vector<int> order = host_.SortEqualFiles();
  WriteCurrent(eng_, host_, std::to_string(members.back() + 1));
  host_.SelectEqualFiles(PreSelect(eng_, order));
  host_.DrawItem();
  host_.ProcessEvents();
}

}  // namespace

std::vector<bool> PreSelect(const TEngine& eng, const std::vector<int>& order) {
  const auto& list = eng.FileList;
  std::vector<bool> selected(order.size(), false);
  if (!eng.Keep.IsDefault()) {
    // Every file but the kept one, and never a file under a keep folder.
    std::vector<const FINFO*> rows;
    for (int e : order) rows.push_back(&list[static_cast<size_t>(e)]);
    const int kept = eng.Keep.Pick(rows);
    for (size_t r = 0; r < rows.size(); ++r)
      selected[r] = static_cast<int>(r) != kept && !eng.Keep.InKeepFolder(rows[r]->Path());
    return selected;
  }
  bool any = false;
  for (size_t r = 0; r < order.size(); ++r) {
    if (LooksLikeCopy(list[static_cast<size_t>(order[r])].Path())) {
      selected[r] = true;
      any = true;
    }
  }
  if (!any && !selected.empty()) selected.back() = true;
  return selected;
}

bool LooksLikeCopy(const std::string& path) {
  for (const char* mark : {" - copia", " - copy", "Copia de", "Copy of"})
    if (path.find(mark) != std::string::npos) return true;
  return false;
}

void NexActionExecute(TEngine& eng, SearchHost& host) {
  Listing(eng, host).Run();
}

void ListGroup(TEngine& eng, SearchHost& host, int caption) {
  eng.nCurrent = caption - 1;
  NexActionExecute(eng, host);
}

void AddFile(TEngine&, SearchHost& host, int index) {
  host.AddEqualFile(index);
}

}  // namespace tspot::engine
