#include "ui/WindowPlacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tspot::ui {

namespace {

// A rectangle in 64 bits: the saved numbers may be near the limits of int, and their sums
// must not overflow.
struct Span {
  int64_t left, top, right, bottom;  // right and bottom exclusive
};

int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// The gap between two ranges along one axis, 0 when they touch or overlap.
double Gap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  if (a1 <= b0) return static_cast<double>(b0 - a1);
  if (b1 <= a0) return static_cast<double>(a0 - b1);
  return 0;
}

// The start that keeps [start, start + length) within [low, high), moving it as little as
// possible; `low` when the length does not fit.
int64_t Keep(int64_t start, int64_t length, int64_t low, int64_t high) {
  if (start + length > high) start = high - length;
  return std::max(start, low);
}

}  // namespace

QRect PlaceWindow(const SavedGeometry& saved, const std::vector<QRect>& screens,
                  const QSize& minimum, const QSize& frame) {
  const int64_t fw = std::max(0, frame.width()), fh = std::max(0, frame.height());
  int64_t w = std::max(saved.cx, minimum.width());
  int64_t h = std::max(saved.cy, minimum.height());
  if (screens.empty()) return QRect(saved.x, saved.y, static_cast<int>(w), static_cast<int>(h));

  const Span window{saved.x, saved.y, saved.x + w + fw, saved.y + h + fh};
  size_t best = 0;
  int64_t bestArea = 0;
  double bestGap = std::numeric_limits<double>::infinity();
  for (size_t k = 0; k < screens.size(); ++k) {
    const QRect& s = screens[k];
    const Span screen{s.x(), s.y(), int64_t{s.x()} + s.width(), int64_t{s.y()} + s.height()};
    // Up to 2^32 on a side: the product of two such sides still fits.
    const int64_t area = Overlap(window.left, window.right, screen.left, screen.right) *
                         Overlap(window.top, window.bottom, screen.top, screen.bottom);
    const double dx = Gap(window.left, window.right, screen.left, screen.right);
    const double dy = Gap(window.top, window.bottom, screen.top, screen.bottom);
    const double gap = dx * dx + dy * dy;
    if (area > bestArea || (bestArea == 0 && area == 0 && gap < bestGap)) {
      best = k;
      bestArea = area;
      bestGap = gap;
    }
  }

  const QRect& s = screens[best];
  w = std::max<int64_t>(std::min<int64_t>(w, s.width() - fw), minimum.width());
  h = std::max<int64_t>(std::min<int64_t>(h, s.height() - fh), minimum.height());
  const int64_t x = Keep(saved.x, w + fw, s.x(), int64_t{s.x()} + s.width());
  const int64_t y = Keep(saved.y, h + fh, s.y(), int64_t{s.y()} + s.height());
  return QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
}

}  // namespace tspot::ui
