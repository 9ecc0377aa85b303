/*
 * Paints one image fitted to an area and keeps the scaled copy for later paints.
 */
#include "preview/PictureView.h"

#include <QPainter>

#include "preview/FitPicture.h"

namespace tspot::preview {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PictureView::SetImage(QImage image) {
  image_ = std::move(image);
  // Paint compares sizes only, so without this reset a new image fitted to the same size would
  // still show the old pixels.
  scaled_ = QPixmap();
  update();
}

bool PictureView::Paint(QPainter& painter, const QRect& area) {
  if (image_.isNull()) return false;
  const QRect target = FitPicture(image_.size(), area);
  if (target.isNull()) return false;
  if (scaled_.size() != target.size())
    scaled_ = QPixmap::fromImage(
        image_.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  if (scaled_.isNull()) return false;
  painter.drawPixmap(target.topLeft(), scaled_);
  return true;
}

void PictureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, rect());
}

}  // namespace tspot::preview
