#pragma once
// "Compare with a reference folder": a window of its own beside the main window. It searches
// the main window's folders (with its options) against a reference folder and lists the files
// that have no copy there, with what can be done to them: copy them into the reference folder
// at their relative paths, move them under another folder, or delete them once a copy under
// the reference folder is proven to hold their contents. The search runs on a worker
// (SearchRun); the actions run on this window's thread and are journaled like the main
// window's, so that its Undo takes them back.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actions/ListActionHost.h"
#include "actions/ResultLists.h"
#include "engine/SearchOptions.h"
#include "engine/SearchResult.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tspot::ui {

class MainWindow;
class SearchRun;

class CompareWindow : public QDialog {
  Q_OBJECT

 public:
  explicit CompareWindow(MainWindow& main);
  ~CompareWindow() override;

  QLineEdit* FoldersField = nullptr;  // the main window's folders, as searched (read only)
  QLineEdit* ReferenceEdit = nullptr;
  QPushButton* BrowseButton = nullptr;
  QPushButton* CompareButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QTreeWidget* MissingList = nullptr;  // path and size of each file without a copy
  QLineEdit* SummaryLine = nullptr;
  QLabel* ProgressLabel = nullptr;
  QPushButton* CopyIntoButton = nullptr;
  QPushButton* MoveButton = nullptr;
  QPushButton* DeleteButton = nullptr;
  QCheckBox* TrashCheck = nullptr;  // deletions go to the trash (on by default)

  // Searches the main window's folders against the reference folder typed; asks nothing.
  void StartCompare();
  bool Comparing() const { return search_ != nullptr; }
  // Waits for a comparison under way to end (tests).
  void WaitForCompare();
  const engine::SearchResult& Result() const { return result_; }
  // The catalogue entries of the rows selected, in list order.
  std::vector<int> SelectedEntries() const;
  void CopySelected();
  void MoveSelected();
  void DeleteSelected();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Finished();
  void Fill();
  void ShowSummary();
  void UpdateButtons();
  // Takes the rows of `entries` out of the list (their files are no longer missing there).
  void RemoveRows(const std::vector<int>& entries);
  // Runs an action as one run of the journal, with the window's inputs disabled meanwhile.
  void RunAction(const std::string& label, const std::function<void()>& action);

  MainWindow& main_;
  std::unique_ptr<SearchRun> search_;
  engine::SearchResult result_;
  engine::SearchOptions options_;  // of the result shown
  actions::ResultLists lists_{result_};
  actions::ListActionHost host_{result_, lists_};
  bool acting_ = false;
};

}  // namespace tspot::ui
