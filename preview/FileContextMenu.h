#pragma once
// The context menu for the selected files ("Explorer &menu", F10): open with the default
// application, open with each application registered for their type (GIO), open the
// containing folder, copy the paths, move to the trash. Files that no longer exist are left
// out; nothing is ever reported in a message box.

#include <QPoint>
#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace tspot::preview {

// Flags of the menu: which paths take part.
enum ContextMenuFlags : int {
  kAnyFolder = 1,   // paths from any folder (else only those in the first path's folder)
  kAcceptDirs = 2,  // folders too
  kOnlyDirs = 4,    // folders only (implies kAcceptDirs)
};

struct MenuEntry {
  enum Command { kOpen, kOpenWith, kOpenFolder, kCopyPaths, kTrash };
  Command command;
  QString text;       // the caption, with its accelerator
  std::string appId;  // kOpenWith: the application's desktop id
  bool enabled = true;
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// 1 when `path` takes part in the menu, 0 otherwise. `index` is the number of paths accepted
// before it and `first` the first path of the list. A path that does not exist (lstat fails)
// never takes part; a folder only with kAcceptDirs, a file never with kOnlyDirs; without
// kAnyFolder a later path must lie in the same folder as `first` (compared as bytes).
int AcceptPath(int index, const std::string& first, const std::string& path, int flags);

// The paths of `paths` that take part, in their order.
std::vector<std::string> AcceptedPaths(const std::vector<std::string>& paths, int flags);

// The entries of the menu for the accepted paths, in menu order; empty when there are none.
//  - "&Open": each file with its own default application (disabled when a file has none);
//  - "Open with <application>" for each application registered for the types of all files;
//  - "Open containing &folder";
//  - "&Copy path" or "&Copy paths";
//  - "Move to &trash".
std::vector<MenuEntry> ContextMenuEntries(const std::vector<std::string>& accepted);

// Carries out one entry for the paths. The paths are checked again first: those that vanished
// meanwhile are left out, and with none left nothing runs. True when the command ran without a
// failure.
bool RunMenuEntry(const MenuEntry& entry, const std::vector<std::string>& paths);

// Opens the menu for the selected `paths` at `pos` (screen coordinates; null: the mouse
// cursor), owned by `owner` (may be null), and carries out the command chosen. False when no
// path takes part, the menu was dismissed, or the command failed.
bool ShowFileContextMenu(const std::vector<std::string>& paths, QWidget* owner,
                         const QPoint* pos = nullptr, int flags = kAnyFolder);

}  // namespace tspot::preview
