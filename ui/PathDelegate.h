#pragma once
// Rows that show a path or a folder: a text too long for its column is cut in the middle, so
// the file name and the start of the path stay readable (the part that tells rows apart is
// usually at the end), and the row's tip then shows the whole path. A row that is shown whole keeps
// the tip its model gives (none for a plain file).

#include <QFontMetrics>
#include <QString>
#include <QStyledItemDelegate>

namespace tspot::ui {

// The role under which a row gives the file it stands for (a link's or shortcut's target),
// shown in the tip of a cut row below the path; empty or absent for a plain file.
inline constexpr int kTargetRole = Qt::UserRole + 1;
// The role under which a row that shows only a part of its path (a name, a folder) gives the
// whole path, for the tip of a cut row.
inline constexpr int kWholePathRole = Qt::UserRole + 2;

// `path` as it fits in `width` pixels of `metrics`: whole when it fits; else the folder part
// cut in the middle ("/home/…/photos/") before the whole file name; when not even the file
// name fits after "…", the whole path cut in the middle.
QString ElidePath(const QFontMetrics& metrics, const QString& path, int width);

class PathDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  // The width the style gives the text of `option`'s row.
  static int TextWidth(const QStyleOptionViewItem& option);
};

}  // namespace tspot::ui
