#include "preview/KeyboardMenu.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

namespace tspot::preview {

namespace {

QRect CurrentRect(const QAbstractScrollArea* area) {
  if (const auto* view = qobject_cast<const QAbstractItemView*>(area)) {
    QModelIndex at = view->currentIndex();
    if (!at.isValid() && view->selectionModel()) {
      const QModelIndexList rows = view->selectionModel()->selectedRows();
      if (!rows.isEmpty()) at = *std::min_element(rows.begin(), rows.end());
    }
    if (!at.isValid()) return {};
    // The row's first column: where its name starts.
    return view->visualRect(at.sibling(at.row(), 0));
  }
  if (const auto* edit = qobject_cast<const QTextEdit*>(area)) return edit->cursorRect();
  if (const auto* edit = qobject_cast<const QPlainTextEdit*>(area)) return edit->cursorRect();
  return {};
}

class KeyboardMenuFilter : public QObject {
 public:
  explicit KeyboardMenuFilter(QAbstractScrollArea* area) : QObject(area), area_(area) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    bool fromKeys = false;
    if (event->type() == QEvent::ContextMenu) {
      fromKeys = static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Mouse;
    } else if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      fromKeys = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
    }
    if (!fromKeys || area_->contextMenuPolicy() != Qt::CustomContextMenu) return false;
    emit area_->customContextMenuRequested(KeyboardMenuPoint(area_));
    return true;
  }

 private:
  QAbstractScrollArea* area_;
};

}  // namespace

QPoint KeyboardMenuPoint(const QAbstractScrollArea* area) {
  const QRect inside = area->viewport()->rect();
  const QRect at = CurrentRect(area);
  if (!at.isValid()) return inside.topLeft();
  // A little in from the row's start, just under it: the row stays readable above the menu.
  const QPoint p(at.left() + std::min(at.width() / 2, 16), at.bottom());
  return QPoint(std::clamp(p.x(), inside.left(), inside.right()),
                std::clamp(p.y(), inside.top(), inside.bottom()));
}

void PlaceKeyboardMenus(QAbstractScrollArea* area) {
  auto* filter = new KeyboardMenuFilter(area);
  // A keyboard menu event goes to the widget with the focus (the area itself); a key press may
  // come through the viewport.
  area->installEventFilter(filter);
  area->viewport()->installEventFilter(filter);
}

}  // namespace tspot::preview
