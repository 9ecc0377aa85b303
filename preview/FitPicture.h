#pragma once
// Where a picture is drawn in the preview pane: scaled to fill the pane on one axis, keeping
// its aspect ratio, and centred on the other axis.

#include <QRect>
#include <QSize>

namespace tspot::preview {

// a * b / c rounded to the nearest integer, halves away from zero; c must not be 0.
int MulDivRound(int a, int b, int c);

// The rectangle into which a picture of `picture` pixels is drawn inside `pane`. Small
// pictures are enlarged and large ones reduced. When the picture is relatively taller than the
// pane (h * W > w * H), it takes the pane's full height and is centred horizontally; otherwise
// (ties included) it takes the full width and is centred vertically. Centring truncates. An
// empty picture or pane gives a null rectangle.
QRect FitPicture(QSize picture, const QRect& pane);

}  // namespace tspot::preview
