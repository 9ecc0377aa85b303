#pragma once
// The window's search inputs as values: the options read from the controls when a search
// starts, and the two drop-down histories of the directory and the mask.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/SearchOptions.h"

namespace tspot::ui {

class MainWindow;

class WindowHost final {
 public:
  explicit WindowHost(MainWindow& form) : form_(form) {}

  // Every option of a search as the controls hold them (the keep policy is the window's
  // result's).
  engine::SearchOptions Options();

  // The folders of the directory box, cut at its ";" (SplitDirectoryText).
  std::vector<std::string> Roots();
  std::string MaskText();
  bool SubDirectories();
  bool LeaveLinksUnexamined();
  bool IgnoreLinks();
  bool IncludeEmpty();
  bool SameName();
  std::string MbText();
  bool UseContentsCache();
  // The "Options" drop-down.
  bool IncludeHidden();
  bool AcrossRoots();
  // The size fields as sizes (engine/SizeText.h); -1 when empty or not a size.
  int64_t MinSize();
  int64_t MaxSize();
  // The Exclude field cut at ";", each pattern without the blanks around it; empty ones
  // dropped.
  std::vector<std::string> ExcludeFolders();
  // Why the size fields cannot be searched with (a text that is no size, a minimum above the
  // maximum), or empty.
  std::string SizeProblem();

  // The directory box as typed, roots separated by ";".
  std::string DirectoryText();
  // The directory box's history (most recent first). Setting it also makes its first item the
  // box's text; that is a program write, which never runs the reset.
  std::vector<std::string> DirectoryHistory();
  void SetDirectoryHistory(const std::vector<std::string>& items);
  // The mask's history (most recent first). Setting it also makes its first item the box's
  // text.
  std::vector<std::string> MaskHistory();
  void SetMaskHistory(const std::vector<std::string>& items);

 private:
  MainWindow& form_;
};

}  // namespace tspot::ui
