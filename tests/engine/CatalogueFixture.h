#pragma once
// Builds a catalogue by hand from real files of a temp folder, so that the comparison reads
// them, without going through the scanner.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/BasicHost.h"
#include "engine/Engine.h"
#include "engine/GroupFinder.h"
#include "platform/FileSystem.h"

namespace tspot::test {

// An entry for `path` as the scanner would record a plain file (or, with `target`, a link
// whose contents come from `target`).
inline engine::FINFO Entry(const std::string& path, const std::string& target = {},
                           int kind = engine::kPlain) {
  engine::FINFO f(path);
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
  engine::TEngine eng;
  engine::BasicHost host{eng};

  void Add(engine::FINFO f) {
    eng.FileList.push_back(std::move(f));
    eng.nTotal = static_cast<int>(eng.FileList.size());
  }
  // The group rows' captions after the group finder.
  std::vector<int> FindAll();
  // The paths the listing of group row `row` shows, in row order.
  std::vector<std::string> List(int row);
};

inline std::vector<int> Catalogue::FindAll() {
  engine::FindAllActionExecute(eng, host);
  std::vector<int> captions;
  for (const auto& g : host.groups) captions.push_back(g.caption);
  return captions;
}

inline std::vector<std::string> Catalogue::List(int row) {
  host.SelectGroup(row);
  std::vector<std::string> paths;
  for (int i : host.equalFiles) paths.push_back(eng.FileList[static_cast<size_t>(i)].Path());
  return paths;
}

}  // namespace tspot::test
