#include "engine/FolderHandles.h"

#include <fcntl.h>

#include <algorithm>

#include "platform/DescriptorBudget.h"
#include "platform/FileSystem.h"

namespace tspot::engine {

FolderHandles::FolderHandles(const std::vector<std::string>& folders, size_t mostFolders) {
  if (folders.size() > kMost) return;
  // Slots for folders of files, only when the searched folders are held: a file's folder is
  // opened below one of them. Half the descriptors free at most: the comparison's files need
  // the rest (64 a worker at most).
  slots_ = platform::ProcessDescriptors().TakeSpare(mostFolders);
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    // The form the scan gives the catalogue's paths.
    std::string prefix = platform::AbsoluteLexical(folder);
    if (prefix.back() != '/') prefix += '/';
    // O_PATH: a handle to look names up from, not to read; it needs no read permission.
    platform::UniqueFd fd(::open(prefix.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fd.ok()) held_.push_back({std::move(prefix), std::move(fd)});
  }
  std::stable_sort(held_.begin(), held_.end(),
                   [](const Held& a, const Held& b) { return a.prefix.size() > b.prefix.size(); });
}

FolderHandles::~FolderHandles() {
  fileFolderFds_.clear();
  if (slots_) platform::ProcessDescriptors().Release(slots_);
}

FolderHandles::Below FolderHandles::InFolder(std::string_view path, std::string_view folder) {
  const Below above = Find(path);
  // Files right in a searched folder, or under none; a folder name that is not the path's.
  if (above.folder == AT_FDCWD || folder.size() <= above.offset || folder.back() != '/' ||
      path.size() <= folder.size() || path.substr(0, folder.size()) != folder)
    return above;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = fileFolders_.find(folder.data());
  if (it == fileFolders_.end()) {
    // Past the last slot a folder is not even remembered: a tree of many more folders than
    // slots would otherwise keep an entry for each.
    if (fileFolderFds_.size() >= slots_) return above;
    it = fileFolders_.emplace(folder.data(), -1).first;
    const std::string below(folder.substr(above.offset));
    platform::UniqueFd fd(::openat(above.folder, below.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fd.ok()) {
      it->second = fd.get();
      fileFolderFds_.push_back(std::move(fd));
    }
  }
  if (it->second < 0) return above;
  return {it->second, static_cast<uint32_t>(folder.size())};
}

FolderHandles::Below FolderHandles::Find(std::string_view path) const {
  for (const Held& h : held_)
    if (path.size() > h.prefix.size() && path.starts_with(h.prefix))
      return {h.fd.get(), static_cast<uint32_t>(h.prefix.size())};
  return {AT_FDCWD, 0};
}

}  // namespace tspot::engine
