#pragma once
// Completion of directory names in the directory box. The box holds several roots separated
// by ";": only the root being typed, the text after the last ";", is completed, and the roots
// before it stay as they are. The names come from a QFileSystemModel that lists folders only
// and reads them on its own thread, so typing never waits for a slow disk.

#include <QCompleter>

class QAbstractItemView;
class QFileSystemModel;

namespace tspot::ui {

class DirCompleter : public QCompleter {
  Q_OBJECT

 public:
  explicit DirCompleter(QObject* parent = nullptr);

  // The components of the root being typed (the text after the last ";").
  QStringList splitPath(const QString& path) const override;
  // The whole text of the box with the root being typed replaced by the proposal.
  QString pathFromIndex(const QModelIndex& index) const override;

  QFileSystemModel* FileSystem() const { return dirs_; }

  // A press outside the open list closes it and, unlike a bare popup, clicks the control
  // under the pointer in the same window: the first click on Search searches.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // True when every proposal equals the text of the box (a trailing "/" aside), so the list
  // has nothing to offer.
  bool OnlyEchoes() const;

 private:
  // The completion prefix up to and including its last ";" (empty when there is none).
  QString FixedPart() const;
  // The completion prefix after its last ";".
  QString RootBeingTyped() const;
  // Has the model read the folder that holds the names proposed for `root`.
  void ReadFolderOf(const QString& root) const;

  QFileSystemModel* dirs_;
  QAbstractItemView* list_ = nullptr;  // the popup, owned by the completer
};

}  // namespace tspot::ui
