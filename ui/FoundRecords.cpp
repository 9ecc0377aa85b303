#include "ui/FoundRecords.h"

#include <utility>

namespace tspot::ui {

bool FoundRecords::Add(int index, engine::FileRecord&& record) {
  const auto [it, added] = position_.try_emplace(index, store_.size());
  if (!added) return false;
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
  return true;
}

const engine::FileRecord* FoundRecords::Find(int index) const {
  const auto it = position_.find(index);
  return it == position_.end() ? nullptr : &store_[it->second];
}

void FoundRecords::Clear() {
  // The views into the store go first; assigning empty containers frees their buckets too.
  folders_ = {};
  position_ = {};
  store_ = engine::Catalogue();
}

}  // namespace tspot::ui
