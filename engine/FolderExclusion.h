#pragma once
// The folders a search does not enter, from the patterns of SearchOptions::ExcludeFolders.
//
// A pattern without "/" is matched against a folder's name, at any depth ("node_modules",
// ".git", "build*"). A pattern with "/" is matched against the folder's whole path, without a
// trailing "/" ("/home/ann/tmp", "*/cache/thumbnails"); one that starts with neither "/" nor a
// wildcard is taken from the working folder. "*" stands for any run of bytes ("/" included),
// "?" for one character; case counts, as it does in the names of the file system. A trailing
// "/" of a pattern is ignored. The roots themselves are always searched: they were named.

#include <string>
#include <string_view>
#include <vector>

namespace tspot::engine {

class FolderExclusion {
 public:
  FolderExclusion() = default;
  explicit FolderExclusion(const std::vector<std::string>& patterns);

  bool empty() const { return names_.empty() && paths_.empty(); }
  // True when the folder `name` in `parent` (an absolute path ending in "/") is not entered.
  bool Excludes(std::string_view parent, std::string_view name) const;

 private:
  std::vector<std::string> names_;
  std::vector<std::string> paths_;
};

// True when `text` matches the whole wildcard `pattern` (see above), bytes compared as they
// are, "?" taking one UTF-8 character (or one byte that is not part of one).
bool MatchFolderPattern(std::string_view pattern, std::string_view text);

}  // namespace tspot::engine
