#pragma once
// Which groups the group list shows: those with a file whose path contains the filter's text
// (ignoring case) or, when the text holds "*" or "?", whose whole path matches it as a
// wildcard; and whose file size is at least a threshold. Paths are looked at as folded bytes
// (FoldPath), gathered once per group into one text (GroupPathsText).

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tspot::ui {

// `path` with case folded, as bytes: ASCII lowered in place; a path with other characters goes
// through Unicode case folding (bytes that are not UTF-8 become U+FFFD there).
std::string FoldPath(std::string_view path);

// The folded paths of one group's files, each followed by a NUL (which no path holds).
std::string GroupPathsText(const std::vector<std::string>& paths);
// Appends `path`, folded, and a NUL to such a text.
void AppendFoldedPath(std::string& text, std::string_view path);

class GroupFilter {
 public:
  GroupFilter() = default;
  // `text` as typed (surrounding spaces dropped); `minSize` in bytes (0: no threshold).
  GroupFilter(const QString& text, int64_t minSize);

  // Shows every group: no text and no threshold.
  bool Empty() const { return needle_.empty() && minSize_ <= 0; }
  // The paths are looked at: a text was given.
  bool NeedsPaths() const { return !needle_.empty(); }
  bool Wildcard() const { return wildcard_; }

  // `paths` as GroupPathsText made it; `size` the size of one file of the group.
  bool Shows(std::string_view paths, int64_t size) const;

 private:
  std::string needle_;  // folded
  bool wildcard_ = false;
  int64_t minSize_ = 0;
};

}  // namespace tspot::ui
