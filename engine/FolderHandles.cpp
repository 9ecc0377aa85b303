#include "engine/FolderHandles.h"

#include <fcntl.h>

#include <algorithm>

#include "platform/FileSystem.h"

namespace tspot::engine {

FolderHandles::FolderHandles(const std::vector<std::string>& folders) {
  if (folders.size() > kMost) return;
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

FolderHandles::Below FolderHandles::Find(std::string_view path) const {
  for (const Held& h : held_)
    if (path.size() > h.prefix.size() && path.starts_with(h.prefix))
      return {h.fd.get(), static_cast<uint32_t>(h.prefix.size())};
  return {AT_FDCWD, 0};
}

}  // namespace tspot::engine
