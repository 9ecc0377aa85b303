#include "ui/DirCompleter.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QWidget>

namespace tspot::ui {

namespace {

// The completer's list, which refuses to open when it would only repeat the typed text.
class ProposalList : public QListView {
 public:
  explicit ProposalList(const DirCompleter& completer) : completer_(completer) {}
  void setVisible(bool visible) override {
    if (visible && completer_.OnlyEchoes()) return;
    QListView::setVisible(visible);
  }
  // The proposals were made again for the text typed meanwhile: a list left holding only that
  // text closes.
  void reset() override {
    QListView::reset();
    if (isVisible() && completer_.OnlyEchoes()) hide();
  }

 private:
  const DirCompleter& completer_;
};

QString WithoutTrailingSlash(QString text) {
  while (text.size() > 1 && text.endsWith(u'/')) text.chop(1);
  return text;
}

}  // namespace

DirCompleter::DirCompleter(QObject* parent)
    : QCompleter(parent), dirs_(new QFileSystemModel(this)) {
  dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  dirs_->setRootPath(QString());
  // Names are proposed as they are, without resolving links, and without the model's own
  // file watcher being asked for anything but the folders shown.
  dirs_->setResolveSymlinks(false);
  setModel(dirs_);
  list_ = new ProposalList(*this);
  setPopup(list_);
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

bool DirCompleter::eventFilter(QObject* watched, QEvent* event) {
  // The type first: popup() makes a list when there is none yet, which sends events here.
  if (event->type() == QEvent::MouseButtonPress && watched == list_) {
    const auto* press = static_cast<const QMouseEvent*>(event);
    const QPoint global = press->globalPosition().toPoint();
    if (!popup()->rect().contains(popup()->mapFromGlobal(global))) {
      QWidget* box = widget();
      popup()->hide();
      // The list held the pointer: the press went to it, and so will its release (the
      // pointer stays grabbed by the list's window until the button goes up). The control
      // under the pointer gets the whole click instead.
      QWidget* target = QApplication::widgetAt(global);
      if (target != nullptr && box != nullptr && target->window() == box->window() &&
          target->isEnabled()) {
        QMouseEvent again(QEvent::MouseButtonPress, target->mapFromGlobal(press->globalPosition()),
                          press->globalPosition(), press->button(), press->buttons(),
                          press->modifiers());
        QCoreApplication::sendEvent(target, &again);
        QMouseEvent release(QEvent::MouseButtonRelease,
                            target->mapFromGlobal(press->globalPosition()), press->globalPosition(),
                            press->button(), press->buttons() & ~press->button(),
                            press->modifiers());
        QCoreApplication::sendEvent(target, &release);
      }
      return true;
    }
  }
  return QCompleter::eventFilter(watched, event);
}

bool DirCompleter::OnlyEchoes() const {
  // The box's text (the completer serves the combo box that holds the line edit).
  QString text;
  if (const auto* box = qobject_cast<const QComboBox*>(widget()))
    text = box->currentText();
  else if (const auto* edit = qobject_cast<const QLineEdit*>(widget()))
    text = edit->text();
  else
    return false;
  QAbstractItemModel* proposals = completionModel();
  const int n = proposals->rowCount();
  // Two proposals are two different names: at least one differs from the text.
  if (n != 1) return n == 0;
  // The list holds the completer's own proxy rows; the path is made from the model's row.
  const auto* proxy = qobject_cast<const QAbstractProxyModel*>(proposals);
  const QModelIndex row = proposals->index(0, 0);
  const QString proposal = pathFromIndex(proxy ? proxy->mapToSource(row) : row);
  return WithoutTrailingSlash(proposal) == WithoutTrailingSlash(text);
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
