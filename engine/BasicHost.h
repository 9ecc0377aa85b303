#pragma once
// A SearchHost without a window: options come from a SearchOptions value, results are kept
// in memory. The console report and the tests build on it; hooks let them watch progress.

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SearchHost.h"
#include "engine/SearchOptions.h"

namespace tspot::engine {

class BasicHost : public SearchHost {
 public:
  // A group row: its caption, the anchor's catalogue number plus one. (The anchor's path is
  // in the catalogue: not copied for each of what may be many thousands of groups.)
  struct GroupRow {
    int caption;
  };

  explicit BasicHost(TEngine& eng) : eng_(eng) {}

  SearchOptions opts;
  std::vector<std::string> maskHistory;
  std::string status, currentText, infoText;
  int total = 0;
  bool busy = false, searchRunning = false, searchActionEnabled = true, cancelEnabled = false;
  std::vector<GroupRow> groups;
  int selectedGroup = -1;
  std::vector<int> equalFiles;      // catalogue indexes, in row order
  std::vector<bool> equalSelected;  // row order
  int processEventsCalls = 0, drawItemCalls = 0, releasePreviewCalls = 0;
  // Called from ProcessEvents: lets a caller act "while the loop runs" (cancel, select, ...).
  std::function<void()> onProcessEvents;

  std::vector<std::string> Roots() override { return opts.Roots; }
  std::string MaskText() override { return opts.MaskEdit; }
  bool SubDirectories() override { return opts.SubDirectories; }
  bool DoNotCheck() override { return opts.DoNotCheck; }
  bool IgnoreLinks() override { return opts.IgnoreLinks; }
  bool IncludeEmpty() override { return opts.IncludeEmpty; }
  bool SameName() override { return opts.SameName; }
  std::string MbText() override { return opts.Mb; }
  bool UseContentsCache() override { return opts.UseCache; }

  std::vector<std::string> MaskHistory() override { return maskHistory; }
  void SetMaskHistory(const std::vector<std::string>& items) override;

  void SetStatus(const std::string& text) override { status = text; }
  void SetTotal(int t) override { total = t; }
  void SetCurrentText(const std::string& text) override { currentText = text; }
  void SetInfoText(const std::string& text) override { infoText = text; }
  void SetBusyCursor(bool b) override { busy = b; }
  void ProcessEvents() override;

  void SetSearchRunning(bool running) override;
  void SetSearchActionEnabled(bool enabled) override { searchActionEnabled = enabled; }
  void SetCancelEnabled(bool enabled) override { cancelEnabled = enabled; }
  void UpdateActionStates() override {}

  void ClearGroups() override;
  void AddGroup(int caption, const std::string&) override { groups.push_back({caption}); }
  int GroupCount() override { return static_cast<int>(groups.size()); }
  bool HasSelectedGroup() override { return selectedGroup >= 0; }
  // Selects the row and lists its group, as clicking it in the window does.
  void SelectGroup(int row) override;

  void ClearEqualFiles() override;
  void AddEqualFile(int index) override;
  int EqualFileCount() override { return static_cast<int>(equalFiles.size()); }
  // Ascending by path, ignoring case (ties in byte order).
  std::vector<int> SortEqualFiles() override;
  void SelectEqualFiles(const std::vector<bool>& selected) override { equalSelected = selected; }
  void DrawItem() override { ++drawItemCalls; }
  void ReleasePreview() override { ++releasePreviewCalls; }

 protected:
  TEngine& eng_;
};

}  // namespace tspot::engine
