#include "preview/FitPicture.h"

#include <cstdint>
#include <cstdlib>

namespace tspot::preview {

int MulDivRound(int a, int b, int c) {
  const int64_t num = static_cast<int64_t>(a) * b;
  const int64_t den = c;
  int64_t q = num / den;
  const int64_t r = num % den;
  // Round half away from zero: compare twice the remainder with the divisor.
  if (2 * std::llabs(r) >= std::llabs(den)) q += ((num < 0) != (den < 0)) ? -1 : 1;
  return static_cast<int>(q);
}

QRect FitPicture(QSize picture, const QRect& pane) {
  const int w = picture.width(), h = picture.height();
  const int W = pane.width(), H = pane.height();
  if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return {};
  // 64-bit products: pictures and panes of any size compare without overflow.
  if (static_cast<int64_t>(h) * W > static_cast<int64_t>(w) * H) {
    const int dw = MulDivRound(H, w, h);
    return QRect(pane.left() + (W - dw) / 2, pane.top(), dw, H);
  }
  const int dh = MulDivRound(W, h, w);
  return QRect(pane.left(), pane.top() + (H - dh) / 2, W, dh);
}

}  // namespace tspot::preview
