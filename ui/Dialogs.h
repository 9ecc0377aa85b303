#pragma once
// The window's modal dialogs and its call to the desktop's file manager, as the window uses
// them by default (tests replace them through MainWindow's hooks).

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <string>

#include "actions/ActionHost.h"

class QWidget;

namespace tspot::ui {

// The icon of a message box: a warning for a question whose default answer is No (the ones
// that lead to deleting or replacing files), a question mark for other questions, the error
// icon for the error caption and the information icon for every other message.
QMessageBox::Icon MessageIcon(const QString& caption, actions::Buttons buttons);

// A modal message box owned by `owner`, with exactly this caption, text and buttons, and the
// icon of MessageIcon. The first button is the default one, except for YesNoSafe, whose
// default is No. Closing a question counts as No, or as Cancel where there is one.
actions::Answer ShowMessageBox(QWidget* owner, const QString& caption, const QString& text,
                               actions::Buttons buttons);

// A modal dialog owned by `owner` with `caption`, `text` above a read-only list of `lines`
// (one item a line, selectable and copyable with Ctrl+C), and a Close button.
void ShowListDialog(QWidget* owner, const QString& caption, const QString& text,
                    const QStringList& lines);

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
