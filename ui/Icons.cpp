#include "ui/Icons.h"

#include <array>

// The pictures live in a static library, whose resource initialiser the linker may drop:
// register them explicitly (the macro must be used outside any namespace).
static void InitIconResources() {
  Q_INIT_RESOURCE(icons);
}

namespace tspot::ui {

namespace {

struct Picture {
  const char* theme;  // freedesktop icon name
  const char* file;   // the program's own picture, ":/tspot/icons/<file>-16.png" and -32
};

constexpr std::array<Picture, 26> kPictures{{
    {"text-x-generic", "file"},           // 0 plain file
    {"emblem-shortcut", "shortcut"},      // 1 shortcut
    {"emblem-symbolic-link", "symlink"},  // 2 symbolic link
    {"insert-link", "hardlink"},          // 3 hard-linked name
    {"folder-open", "folder-open"},       // 4 directory
    {"edit-find", "search"},              // 5 search
    {"process-stop", "cancel"},           // 6 cancel
    {"help-contents", "help"},            // 7 help
    {"help-about", "about"},              // 8 about
    {"edit-copy", "copy"},                // 9 copy all
    {"edit-copy", "copy"},                // 10 copy
    {"go-down", "next"},                  // 11 next group
    {"go-up", "previous"},                // 12 previous group
    {"folder", "folder"},                 // 13 open folder
    {"edit-delete", "delete"},            // 14 delete
    {"list-remove", "remove"},            // 15 remove group
    {"edit-find-replace", "search"},      // 16 find all
    {"view-refresh", "refresh"},          // 17 refresh
    {"edit-clear", "clear"},              // 18 clear the group list
    {"open-menu", "menu"},                // 19 context menu
    {"edit-delete", "delete"},            // 20 delete all
    {"emblem-shortcut", "shortcut"},      // 21 shortcut all
    {"emblem-symbolic-link", "symlink"},  // 22 symbolic link all
    {"insert-link", "hardlink"},          // 23 hard link all
    {"edit-copy", "copy"},                // 24 clone (share the data)
    {"edit-copy", "copy"},                // 25 clone all
}};

QIcon OwnPicture(const char* file) {
  QIcon icon;
  const QString base = QStringLiteral(":/tspot/icons/") + QLatin1String(file);
  icon.addFile(base + QStringLiteral("-16.png"), QSize(16, 16));
  icon.addFile(base + QStringLiteral("-32.png"), QSize(32, 32));
  return icon;
}

}  // namespace

QIcon ActionImage(int index) {
  if (index < 0 || index >= static_cast<int>(kPictures.size())) return {};
  // Built once, on the GUI thread, and kept for the life of the process (never destroyed, so
  // no picture outlives the application object's teardown).
  static std::array<QIcon, kPictures.size()>* cache = [] {
    InitIconResources();
    auto* icons = new std::array<QIcon, kPictures.size()>;
    for (size_t i = 0; i < kPictures.size(); ++i) {
      const Picture& p = kPictures[i];
      (*icons)[i] = QIcon::fromTheme(QLatin1String(p.theme), OwnPicture(p.file));
    }
    return icons;
  }();
  return (*cache)[static_cast<size_t>(index)];
}

QIcon ApplicationIcon() {
  InitIconResources();
  return OwnPicture("tspot");
}

}  // namespace tspot::ui
