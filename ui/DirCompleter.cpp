#include "ui/DirCompleter.h"

#include <QAbstractItemView>
#include <QFileSystemModel>
#include <QWidget>

namespace tspot::ui {

DirCompleter::DirCompleter(QObject* parent)
    : QCompleter(parent), dirs_(new QFileSystemModel(this)) {
  dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  dirs_->setRootPath(QString());
  // Names are proposed as they are, without resolving links, and without the model's own
  // file watcher being asked for anything but the folders shown.
  dirs_->setResolveSymlinks(false);
  setModel(dirs_);
  setCompletionMode(QCompleter::PopupCompletion);
  // File names are case-sensitive here.
  setCaseSensitivity(Qt::CaseSensitive);
  // A folder read after the box asked for it: the proposals are made again. (The completer
  // does this itself only when the whole text is one path.)
  connect(dirs_, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
    if (FixedPart().isEmpty() || widget() == nullptr || !widget()->hasFocus()) return;
    if (RootBeingTyped().startsWith(path) && !popup()->isVisible()) complete();
  });
}

QString DirCompleter::RootBeingTyped() const {
  const QString text = completionPrefix();
  return text.mid(text.lastIndexOf(u';') + 1);
}

void DirCompleter::ReadFolderOf(const QString& root) const {
  // The model lists a folder only once asked; it reads it on its own thread and tells when
  // it is done (directoryLoaded).
  const qsizetype slash = root.lastIndexOf(u'/');
  if (slash < 0) return;
  const QModelIndex folder = dirs_->index(slash == 0 ? QStringLiteral("/") : root.left(slash));
  if (folder.isValid() && dirs_->canFetchMore(folder)) dirs_->fetchMore(folder);
}

QString DirCompleter::FixedPart() const {
  // The prefix is the box's whole text when the completion started; a proposal written into
  // the box meanwhile does not move the split.
  const QString text = completionPrefix();
  const qsizetype semi = text.lastIndexOf(u';');
  return semi < 0 ? QString() : text.left(semi + 1);
}

QStringList DirCompleter::splitPath(const QString& path) const {
  const QString root = path.mid(path.lastIndexOf(u';') + 1);
  ReadFolderOf(root);
  return QCompleter::splitPath(root);
}

QString DirCompleter::pathFromIndex(const QModelIndex& index) const {
  return FixedPart() + QCompleter::pathFromIndex(index);
}

}  // namespace tspot::ui
