#pragma once
// The "Folders" view: the duplicate folders of the result on display (engine/FolderGroups),
// groups of equal folders and folders contained in others, with the proven move of a duplicate
// folder to the trash (actions/FolderAction). A window of its own beside the main window.

#include <QDialog>
#include <functional>
#include <string>

#include "engine/FolderGroups.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tspot::actions {
class Journal;
}

namespace tspot::ui {

class MainWindow;

class FolderView : public QDialog {
  Q_OBJECT

 public:
  // `options` gives the options of the search whose result `window` shows; `removed` is told
  // each folder moved to the trash (its path, ending in "/").
  // `journal` gives the journal the window's actions write to (none: the moves are not
  // journaled and cannot be undone from here).
  FolderView(MainWindow& window, std::function<engine::SearchOptions()> options,
             std::function<void(const std::string& folder)> removed,
             std::function<actions::Journal*()> journal);

  // Finds the duplicate folders of the window's result again and lists them.
  void Refresh();

  QLabel* SummaryLabel = nullptr;
  QTreeWidget* Tree = nullptr;  // columns: Folder, Files, Size, Contained in
  QPushButton* TrashButton = nullptr;
  QPushButton* RefreshButton = nullptr;
  QPushButton* CloseButton = nullptr;

 private:
  void SelectionChanged();
  void TrashSelected();
  // The selected folder row of a group and another folder of its group, or null.
  QTreeWidgetItem* SelectedGroupFolder(std::string& folder, std::string& counterpart) const;

  MainWindow& window_;
  std::function<engine::SearchOptions()> options_;
  std::function<void(const std::string&)> removed_;
  std::function<actions::Journal*()> journal_;
};

// Adds "Folders" to the window's Edit menu, opening the view (made at its first use).
void InstallFolderView(MainWindow& window, std::function<engine::SearchOptions()> options,
                       std::function<void(const std::string& folder)> removed,
                       std::function<actions::Journal*()> journal);

}  // namespace tspot::ui
