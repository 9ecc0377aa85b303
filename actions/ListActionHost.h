#pragma once
// An ActionHost without a window, on top of the result lists: the rows are the lists'
// equal-files rows, groups are listed by the engine, message boxes go to a callback, and
// every file changed is kept in `steps`. The console batch uses it.

#include <functional>
#include <string>
#include <vector>

#include "actions/ActionHost.h"
#include "actions/ResultLists.h"

namespace tspot::actions {

class ListActionHost : public ActionHost {
 public:
  ListActionHost(engine::SearchResult& result, ResultLists& lists)
      : result_(result), lists_(lists) {}

  bool recycle = false;
  bool autoAdvance = false;
  // Answers a message box; unset, every box is answered Ok / No / Cancel.
  std::function<Answer(const std::string& caption, const std::string& text, Buttons)> onMessage;
  std::vector<Step> steps;

  engine::SearchResult& Result() override { return result_; }

  int RowCount() override { return static_cast<int>(lists_.equalFiles.size()); }
  int RowEntry(int row) override { return lists_.equalFiles.at(static_cast<size_t>(row)); }
  bool RowSelected(int row) override { return lists_.equalSelected.at(static_cast<size_t>(row)); }
  void SetRowSelected(int row, bool selected) override {
    lists_.equalSelected.at(static_cast<size_t>(row)) = selected;
  }
  void SetRowCaption(int, const std::string&) override {}  // the caption is the record's path
  void SetRowImage(int, int) override {}                   // the image is the record's kind
  void RemoveRow(int row) override;

  Answer MessageBox(const std::string& caption, const std::string& text, Buttons buttons) override;

  bool Recycle() override { return recycle; }
  bool AutoAdvance() override { return autoAdvance; }
  void ReleasePreview() override {}
  void NextGroup() override;
  void Refresh() override {}
  void OpenFolder(const std::string&, const std::string&) override {}

  int GroupCount() override { return lists_.GroupCount(); }
  void ClearGroupSelection() override { lists_.selectedGroup = -1; }
  void SelectGroup(int row) override;
  int GroupAnchor(int row) override { return lists_.groups.at(static_cast<size_t>(row)); }
  void SetBatchRunning(bool) override {}

  void ItemDone(const Step& step) override { steps.push_back(step); }

 private:
  engine::SearchResult& result_;
  ResultLists& lists_;
};

}  // namespace tspot::actions
