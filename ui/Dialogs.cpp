/*
 * Shows the window's modal dialogs and opens folders in the desktop's file manager. The dialogs
 * live on the stack and run their own event loop in exec(), so these functions return only once
 * the dialog is closed. Paths come in and go out as bytes and become Qt text for the folder
 * dialog, while FileUrlOf encodes the bytes directly.
 */
#include "ui/Dialogs.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "actions/ErrorBox.h"
#include "platform/FileSystem.h"
#include "preview/FileContextMenu.h"

namespace tspot::ui {

using actions::Answer;
using actions::Buttons;

// The caption counts only for a plain Ok message: a question under the error caption still gets
// its question or warning icon.
QMessageBox::Icon MessageIcon(const QString& caption, Buttons buttons) {
  switch (buttons) {
    case Buttons::YesNoSafe:
      return QMessageBox::Warning;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
      return QMessageBox::Question;
    case Buttons::Ok:
      break;
  }
  return caption == QLatin1String(actions::kErrorCaption) ? QMessageBox::Critical
                                                          : QMessageBox::Information;
}

Answer ShowMessageBox(QWidget* owner, const QString& caption, const QString& text,
                      Buttons buttons) {
  QMessageBox box(MessageIcon(caption, buttons), caption, text, QMessageBox::NoButton, owner);
  // A plain text: a path holding "<" or "&" is shown as it is.
  box.setTextFormat(Qt::PlainText);
  // Each set names an escape button, so Esc or the title bar's close button counts as a click on
  // it: in YesNo it yields No. YesNoSafe differs from YesNo only in its default, so a bare Enter
  // there answers No.
  switch (buttons) {
    case Buttons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
    case Buttons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::No);
      break;
    case Buttons::YesNoSafe:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      break;
    case Buttons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
  }
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  // With no button clicked, clickedButton() is null and standardButton() gives NoButton, which
  // takes the default case and goes on to DismissedAnswer.
  switch (box.standardButton(const_cast<QAbstractButton*>(clicked))) {
    case QMessageBox::Ok:
      return Answer::Ok;
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    case QMessageBox::Cancel:
      return Answer::Cancel;
    default:
      break;
  }
  // Closed some other way (the window closing under it).
  return DismissedAnswer(buttons);
}

void ShowListDialog(QWidget* owner, const QString& caption, const QString& text,
                    const QStringList& lines) {
  QDialog dialog(owner);
  dialog.setWindowTitle(caption);
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(text, &dialog);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* list = new QListWidget(&dialog);
  // Items as plain text, never edited; the lines are already escaped for display.
  list->addItems(lines);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setTextElideMode(Qt::ElideMiddle);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  layout->addWidget(list, 1);
  auto* copy = new QAction(&dialog);
  copy->setShortcut(QKeySequence::Copy);
  // Collects by row, so the text follows the list and not the order of clicking: picking c and
  // then a from a, b, c copies a and c on two lines. The view's own copy key would take just the
  // current item.
  QObject::connect(copy, &QAction::triggered, &dialog, [list] {
    QStringList picked;
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->isSelected()) picked << list->item(row)->text();
    QGuiApplication::clipboard()->setText(picked.join(u'\n'));
  });
  list->addAction(copy);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(640, 360);
  dialog.exec();
}

std::optional<std::string> ChooseDirectory(QWidget* owner, const QString& title,
                                           const std::string& initial) {
  QString start = QFile::decodeName(QByteArray::fromStdString(initial));
  if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
  const QString chosen =
      QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(QDir::toNativeSeparators(chosen)).toStdString();
}

QUrl FileUrlOf(const std::string& path) {
  const QByteArray bytes = QByteArray::fromStdString(path).toPercentEncoding("/");
  return QUrl::fromEncoded(QByteArrayLiteral("file://") + bytes);
}

// LStat looks at the link itself, so a symbolic link whose target is gone still counts as a file
// to select.
void OpenFolderInFileManager(const std::string& folder, const std::string& file) {
  // The context menu's "Open containing folder" selects the file where the file manager can.
  if (!file.empty() && platform::LStat(file)) {
    const preview::MenuEntry open{preview::MenuEntry::kOpenFolder, QString(), {}, true};
    if (preview::RunMenuEntry(open, {file})) return;
  }
  // Reached when no file was given, when it is gone, or when RunMenuEntry returned false.
  QDesktopServices::openUrl(FileUrlOf(folder));
}

}  // namespace tspot::ui
