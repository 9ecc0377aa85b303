#pragma once
// An ActionHost without a window, on top of the engine's in-memory host: the rows are the
// BasicHost's equal-files list, groups are listed by the engine, message boxes go to a
// callback, and every file changed is kept in `steps`. The console batch uses it.

#include <functional>
#include <string>
#include <vector>

#include "actions/ActionHost.h"
#include "engine/BasicHost.h"

namespace tspot::actions {

class ListActionHost : public ActionHost {
 public:
  ListActionHost(engine::TEngine& eng, engine::BasicHost& list) : eng_(eng), list_(list) {}

  bool recycle = false;
  bool autoAdvance = false;
  // Answers a message box; unset, every box is answered Ok / No / Cancel.
  std::function<Answer(const std::string& caption, const std::string& text, Buttons)> onMessage;
  std::vector<Step> steps;

  engine::TEngine& Engine() override { return eng_; }

  int RowCount() override { return static_cast<int>(list_.equalFiles.size()); }
  int RowEntry(int row) override { return list_.equalFiles.at(static_cast<size_t>(row)); }
  bool RowSelected(int row) override { return list_.equalSelected.at(static_cast<size_t>(row)); }
  void SetRowSelected(int row, bool selected) override {
    list_.equalSelected.at(static_cast<size_t>(row)) = selected;
  }
  void SetRowCaption(int, const std::string&) override {}  // the caption is the record's path
  void SetRowImage(int, int) override {}                   // the image is the record's kind
  void RemoveRow(int row) override;

  Answer MessageBox(const std::string& caption, const std::string& text, Buttons buttons) override;

  bool Recycle() override { return recycle; }
  bool AutoAdvance() override { return autoAdvance; }
  void ReleasePreview() override { list_.ReleasePreview(); }
  void NextGroup() override;
  void Refresh() override { list_.DrawItem(); }
  void OpenFolder(const std::string&, const std::string&) override {}

  int GroupCount() override { return list_.GroupCount(); }
  void ClearGroupSelection() override { list_.selectedGroup = -1; }
  void SelectGroup(int row) override;
  int GroupAnchor(int row) override {
    return list_.groups.at(static_cast<size_t>(row)).caption - 1;
  }
  void ProcessEvents() override { list_.ProcessEvents(); }
  void SetBatchRunning(bool running) override { list_.SetSearchRunning(running); }

  void ItemDone(const Step& step) override { steps.push_back(step); }

 private:
  engine::TEngine& eng_;
  engine::BasicHost& list_;
};

}  // namespace tspot::actions
