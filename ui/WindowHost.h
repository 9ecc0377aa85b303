#pragma once
// The window as the search engine sees it: options read live from the controls, progress and
// results written into them. Texts and rows the engine writes in quick succession are kept
// and shown whenever events are processed (the engine pumps every ~20 ms), so the cost of
// the display does not grow with the number of files.

#include <string>
#include <vector>

#include "engine/SearchHost.h"

namespace tspot::ui {

class TMainForm;

class WindowHost final : public engine::SearchHost {
 public:
  explicit WindowHost(TMainForm& form) : form_(form) {}

  // The folders of the directory box, cut at its ";" (SplitDirectoryText).
  std::vector<std::string> Roots() override;
  std::string MaskText() override;
  bool SubDirectories() override;
  bool DoNotCheck() override;
  bool IgnoreLinks() override;
  bool IncludeEmpty() override;
  bool SameName() override;
  std::string MbText() override;
  bool UseContentsCache() override;

  // The directory box as typed, roots separated by ";".
  std::string DirectoryText();
  // The directory box's history (most recent first). Setting it also makes its first item the
  // box's text; that is a program write, which never runs the reset.
  std::vector<std::string> DirectoryHistory();
  void SetDirectoryHistory(const std::vector<std::string>& items);
  std::vector<std::string> MaskHistory() override;
  void SetMaskHistory(const std::vector<std::string>& items) override;

  void SetStatus(const std::string& text) override;
  void SetTotal(int total) override;
  void SetCurrentText(const std::string& text) override;
  void SetInfoText(const std::string& text) override;
  void SetBusyCursor(bool busy) override;
  void SetProgress(const engine::SearchProgress& progress) override;
  void ProcessEvents() override;

  void SetSearchRunning(bool running) override;
  void SetSearchActionEnabled(bool enabled) override;
  void SetCancelEnabled(bool enabled) override;
  void UpdateActionStates() override;

  void ClearGroups() override;
  void AddGroup(int caption, const std::string& path) override;
  int GroupCount() override;
  bool HasSelectedGroup() override;
  void SelectGroup(int row) override;

  void ClearEqualFiles() override;
  void AddEqualFile(int index) override;
  int EqualFileCount() override;
  std::vector<int> SortEqualFiles() override;
  void SelectEqualFiles(const std::vector<bool>& selected) override;
  void DrawItem() override;
  void ReleasePreview() override;

 private:
  TMainForm& form_;
};

}  // namespace tspot::ui
