#pragma once
// The window's modal dialogs and its call to the desktop's file manager, as the window uses
// them by default (tests replace them through TMainForm's hooks).

#include <QString>
#include <QUrl>
#include <optional>
#include <string>

#include "actions/ActionHost.h"

class QWidget;

namespace tspot::ui {

// A modal message box owned by `owner`, with exactly this caption, text and buttons and no
// icon. The first button is the default one. Closing a question counts as No, or as Cancel
// where there is one.
actions::Answer ShowMessageBox(QWidget* owner, const QString& caption, const QString& text,
                               actions::Buttons buttons);

// The folder dialog (folders only) with `title`, opened on `initial` (bytes; empty or missing:
// the home folder). Returns the chosen folder's bytes, or nothing when cancelled.
std::optional<std::string> ChooseDirectory(QWidget* owner, const QString& title,
                                           const std::string& initial);

// Opens `folder` in the desktop's file manager with `file` selected (the file manager's
// ShowItems call when there is one); a `file` that is gone opens the folder alone. Failures
// are not reported.
void OpenFolderInFileManager(const std::string& folder, const std::string& file);

// A file URL holding the exact bytes of `path`, percent-encoded where needed.
QUrl FileUrlOf(const std::string& path);

}  // namespace tspot::ui
