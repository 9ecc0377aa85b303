#pragma once
// What the engine needs from its host (the window, the console report, or a test fake): the
// search options as the user set them, the places progress and results are written to, and
// a way to let the host handle pending events. Every call comes from the thread that drives
// the search; worker threads never touch the host.

#include <string>
#include <vector>

#include "engine/SearchProgress.h"

namespace tspot::engine {

class SearchHost {
 public:
  virtual ~SearchHost() = default;

  // --- Options, read live at the moments the engine documents. ---
  // The folders to search, in the order given; each element is one path, whatever bytes it
  // holds (";" included). Read once, when the search starts to walk.
  virtual std::vector<std::string> Roots() = 0;
  virtual std::string MaskText() = 0;  // empty means "*.*"
  virtual bool SubDirectories() = 0;
  virtual bool DoNotCheck() = 0;
  virtual bool IgnoreLinks() = 0;
  virtual bool IncludeEmpty() = 0;
  virtual bool SameName() = 0;
  virtual std::string MbText() = 0;  // mebibytes to compare; empty or <= 0 means all
  // Take digests of files unchanged since an earlier search from the contents cache (and
  // leave there those of files read whole), read when the group finder starts.
  virtual bool UseContentsCache() = 0;

  // --- The mask's drop-down history (most recent first). Setting it also makes its first item
  // the control's text. (The history of the roots is the window's own: it records the text
  // they were typed in, before it asks for a search.) ---
  virtual std::vector<std::string> MaskHistory() = 0;
  virtual void SetMaskHistory(const std::vector<std::string>& items) = 0;

  // --- Progress. ---
  virtual void SetStatus(const std::string& text) = 0;       // the status bar
  virtual void SetTotal(int total) = 0;                      // the "Total" field
  virtual void SetCurrentText(const std::string& text) = 0;  // the "Current" field
  virtual void SetInfoText(const std::string& text) = 0;     // the summary line (InfoEdit)
  virtual void SetBusyCursor(bool busy) = 0;
  // The phase of the search and how far it has come: at the start of each phase, then at the
  // event pump's pace, and an idle progress when the search ends. Hosts that show no progress
  // leave it out.
  virtual void SetProgress(const SearchProgress& progress) { (void)progress; }
  // Handle pending user events (Cancel, close, a group selection). The engine calls it at
  // most every ~20 ms; it may re-enter the engine (a nested group listing).
  virtual void ProcessEvents() = 0;

  // --- Enabled state. ---
  // Search running: Search and Directory actions and the Directory and Mask inputs disabled,
  // Cancel enabled; and the reverse when it ends.
  virtual void SetSearchRunning(bool running) = 0;
  virtual void SetSearchActionEnabled(bool enabled) = 0;
  virtual void SetCancelEnabled(bool enabled) = 0;
  // Re-runs the enabling passes of both lists' actions.
  virtual void UpdateActionStates() = 0;

  // --- The group list. ---
  virtual void ClearGroups() = 0;
  // A row with caption `caption` (first file's index + 1) and the first file's path.
  virtual void AddGroup(int caption, const std::string& path) = 0;
  virtual int GroupCount() = 0;
  virtual bool HasSelectedGroup() = 0;
  // Selecting a row lists its group (the host calls back into the engine's listing).
  virtual void SelectGroup(int row) = 0;

  // --- The equal-files list. ---
  virtual void ClearEqualFiles() = 0;
  virtual void AddEqualFile(int index) = 0;  // a row for catalogue entry `index`
  virtual int EqualFileCount() = 0;
  // Sorts the rows with the list's own comparator and direction (and shows the sort
  // indicator); returns the catalogue indexes of the rows in their new order.
  virtual std::vector<int> SortEqualFiles() = 0;
  // Sets the selection of the rows, in row order.
  virtual void SelectEqualFiles(const std::vector<bool>& selected) = 0;
  // Hands the current row's file to the preview (or clears preview and panel).
  virtual void DrawItem() = 0;
  // Gives the preview an empty name (releasing its file) and clears the information panel.
  virtual void ReleasePreview() = 0;
};

}  // namespace tspot::engine
