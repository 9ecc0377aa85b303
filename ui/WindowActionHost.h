#pragma once
// The window as the duplicate actions see it: the rows of the equal-files list in display
// order, the window's message boxes, the two option boxes, the preview, and the group list
// for the batch.

#include <string>

#include "actions/ActionHost.h"

namespace tspot::ui {

class MainWindow;

class WindowActionHost final : public actions::ActionHost {
 public:
  explicit WindowActionHost(MainWindow& form) : form_(form) {}

  engine::SearchResult& Result() override;

  int RowCount() override;
  int RowEntry(int row) override;
  bool RowSelected(int row) override;
  void SetRowSelected(int row, bool selected) override;
  void SetRowCaption(int row, const std::string& path) override;
  void SetRowImage(int row, int image) override;
  void RemoveRow(int row) override;

  actions::Answer MessageBox(const std::string& caption, const std::string& text,
                             actions::Buttons buttons) override;

  bool Recycle() override;
  bool AutoAdvance() override;

  void ReleasePreview() override;
  void NextGroup() override;
  void Refresh() override;
  void OpenFolder(const std::string& folder, const std::string& file) override;

  int GroupCount() override;
  void ClearGroupSelection() override;
  void SelectGroup(int row) override;
  int GroupAnchor(int row) override;
  void SetBatchRunning(bool running) override;

 private:
  MainWindow& form_;
};

}  // namespace tspot::ui
