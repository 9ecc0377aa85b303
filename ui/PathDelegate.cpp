#include "ui/PathDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

#include "ui/PathText.h"

namespace tspot::ui {

QString ElidePath(const QFontMetrics& metrics, const QString& path, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash >= 0) {
    const QString name = path.mid(slash + 1);
    const QString folder = path.left(slash + 1);
    const int room = width - metrics.horizontalAdvance(name);
    if (room >= metrics.horizontalAdvance(QStringLiteral("\u2026/"))) {
      const QString cut = metrics.elidedText(folder, Qt::ElideMiddle, room);
      if (!cut.isEmpty()) return cut + name;
    }
  }
  return metrics.elidedText(path, Qt::ElideMiddle, width);
}

int PathDelegate::TextWidth(const QStyleOptionViewItem& option) {
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
  // The style draws the text inside a margin on each side.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  return text.width() - 2 * margin;
}

void PathDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (option->text.isEmpty()) return;
  option->text = ElidePath(option->fontMetrics, option->text, TextWidth(*option));
}

bool PathDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                             const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip || !index.isValid())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  QStyleOptionViewItem shown = option;
  QStyledItemDelegate::initStyleOption(&shown, index);
  const QString path = shown.text;
  if (path.isEmpty() || shown.fontMetrics.horizontalAdvance(path) <= TextWidth(shown))
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  // Cut: the whole path (a row that shows a part of it, a name or a folder, gives it under
  // kWholePathRole), and below it the file the row stands for. Plain text, whatever markup
  // the names hold.
  const QString whole = index.data(kWholePathRole).toString();
  QString tip = whole.isEmpty() ? path : whole;
  const QString target = index.data(kTargetRole).toString();
  if (!target.isEmpty()) tip += QStringLiteral("\n\u2192 ") + target;
  QToolTip::showText(event->globalPos(), PlainTip(tip), view->viewport(), view->visualRect(index));
  return true;
}

}  // namespace tspot::ui
