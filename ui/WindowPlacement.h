#pragma once
// Where the window opens, given the position and size read from the settings: a file can hold
// any number there (negative, zero, far beyond any screen), and a window placed as read could
// be off every screen or so large that it cannot be handled or closed.

#include <QRect>
#include <QSize>
#include <vector>

namespace tspot::ui {

// Geometry as stored: the frame's top-left corner and the client size.
struct SavedGeometry {
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
};

// The shown geometry (top-left of the frame, client size). `screens` are the available
// geometries of the screens (without panels and docks), the primary first; `minimum` is the
// smallest client size the layout allows; `frame` is what the frame adds to the client size
// (zero while the window manager has not framed the window yet).
//
// The window goes to the screen that holds most of it, or, when no screen holds any of it, to
// the nearest one (the primary on a tie). Its client size is at most that screen's space minus
// the frame and at least `minimum` (the minimum wins on a screen smaller than the layout); then
// it is moved the least distance that puts the whole frame on the screen, so the title bar can
// always be reached. A window already wholly on a screen keeps its place and size. With no
// screen at all, only the minimum applies.
QRect PlaceWindow(const SavedGeometry& saved, const std::vector<QRect>& screens,
                  const QSize& minimum, const QSize& frame = QSize(0, 0));

}  // namespace tspot::ui
