#pragma once
// A recording stand-in for the window: rows, check boxes and the group list in memory,
// message boxes answered from a queue and kept, and every display call counted.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "actions/ActionHost.h"
#include "engine/SearchResult.h"

namespace tspot::test {

using actions::Answer;
using actions::Buttons;

struct Shown {
  std::string caption, text;
  Buttons buttons;
};

struct Row {
  int entry;
  bool selected;
  std::string caption;
  int image;
};

class FakeHost : public actions::ActionHost {
 public:
  engine::SearchResult eng;
  std::vector<Row> rows;
  std::vector<std::vector<int>> groups;  // catalogue indexes of each group's files, listed order
  int selectedGroup = -1;
  bool recycle = false, autoAdvance = false, batchRunning = false;

  std::deque<Answer> answers;  // next answers to questions; Ok boxes need none
  std::vector<Shown> shown;
  std::vector<actions::Step> steps;
  std::vector<std::pair<std::string, std::string>> opened;
  int releases = 0, nextGroups = 0, refreshes = 0, listings = 0, batchStarts = 0, batchEnds = 0;
  std::function<void(const Shown&)> onBox;  // called as each box is shown

  // Adds a catalogue record for the file at `path`, as the scan records it; returns its index.
  int Add(const std::string& path);
  // Adds records for the paths and puts them in one new group row; returns the group's row.
  int AddGroup(const std::vector<std::string>& paths);
  // Shows rows for catalogue indexes (unselected), as listing a group does.
  void List(const std::vector<int>& entries);
  // Shows a new group of these files and selects the rows given by `selected` (row order).
  void Show(const std::vector<std::string>& paths, const std::vector<bool>& selected);
  // Record of row `row`.
  engine::FileRecord& Info(int row) {
    return eng.FileRecords.at(static_cast<size_t>(rows.at(row).entry));
  }
  std::vector<std::string> Captions() const;
  // Texts of the boxes shown, in order.
  std::vector<std::string> Texts() const;

  engine::SearchResult& Result() override { return eng; }
  int RowCount() override { return static_cast<int>(rows.size()); }
  int RowEntry(int row) override { return rows.at(row).entry; }
  bool RowSelected(int row) override { return rows.at(row).selected; }
  void SetRowSelected(int row, bool s) override { rows.at(row).selected = s; }
  void SetRowCaption(int row, const std::string& p) override { rows.at(row).caption = p; }
  void SetRowImage(int row, int image) override { rows.at(row).image = image; }
  void RemoveRow(int row) override { rows.erase(rows.begin() + row); }
  Answer MessageBox(const std::string& caption, const std::string& text, Buttons b) override;
  bool Recycle() override { return recycle; }
  bool AutoAdvance() override { return autoAdvance; }
  void ReleasePreview() override { ++releases; }
  void NextGroup() override;
  void Refresh() override { ++refreshes; }
  void OpenFolder(const std::string& folder, const std::string& file) override {
    opened.emplace_back(folder, file);
  }
  int GroupCount() override { return static_cast<int>(groups.size()); }
  void ClearGroupSelection() override { selectedGroup = -1; }
  void SelectGroup(int row) override;
  int GroupAnchor(int row) override {
    const auto& g = groups.at(static_cast<size_t>(row));
    return g.empty() ? -1 : g.front();
  }
  void SetBatchRunning(bool running) override;
  void ItemDone(const actions::Step& s) override { steps.push_back(s); }
};

}  // namespace tspot::test
