#pragma once
// Context menus asked for from the keyboard (the Menu key, Shift+F10) open where the keyboard
// works, at the current row of a list or at the text cursor, not wherever the mouse pointer
// happens to be.

#include <QPoint>

class QAbstractScrollArea;

namespace tspot::preview {

// The point, in the coordinates of `area`'s viewport, where a menu opened from the keyboard
// shows: below the start of the current row of a list (the first selected row when none is
// current), below the text cursor of a text box, the viewport's top left corner otherwise;
// always inside the viewport.
QPoint KeyboardMenuPoint(const QAbstractScrollArea* area);

// Makes `area` (with Qt::CustomContextMenu) ask for its menu at KeyboardMenuPoint when the menu
// comes from the keyboard: its customContextMenuRequested carries that point, as it carries
// the pointer's for a mouse click. The filter belongs to `area`.
void PlaceKeyboardMenus(QAbstractScrollArea* area);

}  // namespace tspot::preview
