#pragma once
// Builds a catalogue by hand from real files of a temp folder, so that the comparison reads
// them, without going through the scanner.

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "engine/CompareOptions.h"
#include "engine/GroupFinder.h"
#include "engine/GroupListing.h"
#include "engine/SearchResult.h"
#include "platform/CaseFold.h"
#include "platform/FileSystem.h"

namespace tspot::test {

// An entry for `path` as the scanner would record a plain file (or, with `target`, a link
// whose contents come from `target`).
inline engine::FileRecord Entry(const std::string& path, const std::string& target = {},
                                int kind = engine::kPlain) {
  engine::FileRecord f(path);
  if (!target.empty()) f.SetTarget(target);
  f.SetKind(kind);
  const std::string& name = target.empty() ? path : target;
  if (auto st = platform::Stat(name); st && S_ISREG(st->st_mode)) {
    f.Size = st->st_size;
    f.Id = platform::IdOf(*st);
    f.MTime = platform::MTimeNs(*st);
  }
  return f;
}

struct Catalogue {
  engine::SearchResult eng;
  engine::SearchOptions opts;
  engine::SearchObserver observer;
  // What the last group finder returned (false: cancelled), and what the last listing gave.
  bool found = false;
  engine::GroupListing listing;
  std::vector<int> equalFiles;      // the listing's entries as the window sorts them
  std::vector<bool> equalSelected;  // their pre-selection

  void Add(engine::FileRecord f) {
    eng.FileRecords.push_back(std::move(f));
    eng.TotalEntries = static_cast<int>(eng.FileRecords.size());
  }
  // The captions of the groups (anchor + 1) after the group finder.
  std::vector<int> FindAll();
  // The summary line of the result.
  std::string Summary() const { return engine::ResultSummary(eng); }
  // The paths the listing of group `row` shows, in row order; with `stop`, a listing asked to
  // stop by it.
  std::vector<std::string> List(int row, const std::atomic<bool>* stop = nullptr);
};

inline std::vector<int> Catalogue::FindAll() {
  found = engine::FindGroups(eng, opts, observer);
  std::vector<int> captions;
  for (size_t g = 0; g < eng.GroupStart.size(); ++g)
    captions.push_back(eng.EntriesOfGroup(g).front() + 1);
  return captions;
}

inline std::vector<std::string> Catalogue::List(int row, const std::atomic<bool>* stop) {
  const int anchor = eng.EntriesOfGroup(static_cast<size_t>(row)).front();
  listing = engine::ListGroup(eng, anchor, engine::ReadCompareOptions(opts), false, stop);
  eng.PartialLimit = listing.partialLimit;
  equalFiles = listing.entries;
  std::stable_sort(equalFiles.begin(), equalFiles.end(), [&](int a, int b) {
    const std::string pa = eng.FileRecords[static_cast<size_t>(a)].Path();
    const std::string pb = eng.FileRecords[static_cast<size_t>(b)].Path();
    const std::string ua = platform::ToUpperUtf8(pa), ub = platform::ToUpperUtf8(pb);
    return ua != ub ? ua < ub : pa < pb;
  });
  equalSelected = engine::PreSelect(eng, equalFiles);
  std::vector<std::string> paths;
  for (int i : equalFiles) paths.push_back(eng.FileRecords[static_cast<size_t>(i)].Path());
  return paths;
}

}  // namespace tspot::test
