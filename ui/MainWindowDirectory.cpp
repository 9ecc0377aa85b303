// The directory input besides typing: the folder dialog of "&Directory...", files and folders
// dropped anywhere on the window, and the completion of directory names in the directory box.
// None of them starts a search or runs the reset: they are program writes of the boxes.
#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "platform/FileSystem.h"
#include "ui/DirCompleter.h"
#include "ui/MainWindow.h"
#include "ui/PathText.h"

namespace tspot::ui {

namespace {

const QString kAppendCaption = QStringLiteral("Echoframe");
const QString kAppendText = QStringLiteral("Append to the list?");

// Byte paths of the local files and folders a drag carries, in order. The percent-encoded
// path of a file URL holds the name's exact bytes, whether they are valid UTF-8 or not.
std::vector<std::string> DroppedPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    std::string path = QByteArray::fromPercentEncoding(encoded).toStdString();
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void MainWindow::SetUpDirectoryInput() {
  // On the line edit itself: the combo box's own hook would look the proposal up among the
  // history entries and empty the text when it is not one of them.
  auto* completer = new DirCompleter(this);
  DirectoryBox->lineEdit()->setCompleter(completer);

  // Enter in the directory or mask box starts the search, unless it only took a proposal of
  // the completer's list (the completer acts on the key before the box sees it).
  connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this] {
    proposalTaken_ = true;
    QTimer::singleShot(0, this, [this] { proposalTaken_ = false; });
  });
  for (QComboBox* box : {DirectoryBox, MaskBox}) {
    connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this] {
      if (proposalTaken_ || !SearchAction->isEnabled()) return;
      SearchAction->trigger();
    });
  }

  // Drops anywhere on the window; text boxes keep their own text drops.
  setAcceptDrops(true);
  for (QWidget* w : findChildren<QWidget*>()) {
    if (w->acceptDrops()) w->installEventFilter(this);
  }
}

void MainWindow::BrowseForDirectory() {
  // The dialog opens on the first root: the text before the first ";", or the whole text when
  // there is no ";" or it comes first.
  const std::string text = BytesFromText(DirectoryBox->currentText());
  const size_t semi = text.find(';');
  const std::string initial = semi != std::string::npos && semi >= 1 ? text.substr(0, semi) : text;
  const std::optional<std::string> chosen = ChooseFolder(tr("Select directory"), initial);
  if (!chosen || chosen->empty()) return;
  const QString folder = TextFromBytes(*chosen);
  if (DirectoryBox->currentText().isEmpty()) {
    SetDirectoryTextQuietly(folder);
    return;
  }
  switch (AskUser(kAppendCaption, kAppendText, actions::Buttons::YesNoCancel)) {
    case actions::Answer::Yes:
      SetDirectoryTextQuietly(DirectoryBox->currentText() + u';' + folder);
      break;
    case actions::Answer::No:
      SetDirectoryTextQuietly(folder);
      break;
    default:
      break;
  }
}

void MainWindow::DropFiles(const std::vector<std::string>& names) {
  if (names.empty()) return;
  // Asked even when the text is empty.
  const actions::Answer answer =
      AskUser(kAppendCaption, kAppendText, actions::Buttons::YesNoCancel);
  if (answer != actions::Answer::Yes && answer != actions::Answer::No) return;
  QString text = answer == actions::Answer::Yes ? DirectoryBox->currentText() : QString();
  for (const std::string& name : names) {
    if (!text.isEmpty()) text += u';';
    if (IsDirectory(name)) {
      text += TextFromBytes(name);
      continue;
    }
    // A file (or a name that is gone): its extension becomes the mask, the last one written
    // wins, and its folder is appended.
    SetMaskTextQuietly(u'*' + TextFromBytes(platform::Extension(name)));
    std::string folder(platform::DirPart(name));
    // Without its trailing "/", except for the root folder itself.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    text += TextFromBytes(folder);
  }
  SetDirectoryTextQuietly(text);
  raise();
  activateWindow();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedPaths(event->mimeData()).empty())
    event->acceptProposedAction();
  else
    QMainWindow::dragEnterEvent(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedPaths(event->mimeData()).empty())
    event->acceptProposedAction();
  else
    QMainWindow::dragMoveEvent(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = DroppedPaths(event->mimeData());
  if (paths.empty()) {
    QMainWindow::dropEvent(event);
    return;
  }
  event->acceptProposedAction();
  // The question waits until the drag has ended, so the source is not held by a modal box.
  QTimer::singleShot(0, this, [this, paths = std::move(paths)] { DropFiles(paths); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* move = static_cast<QDragMoveEvent*>(event);
      if (DroppedPaths(move->mimeData()).empty()) break;
      move->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (DroppedPaths(drop->mimeData()).empty()) break;
      dropEvent(drop);
      return true;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace tspot::ui
