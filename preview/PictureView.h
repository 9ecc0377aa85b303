#pragma once
// A widget that shows one picture fitted to its own area (FitPicture): the picture of the
// preview, or the picture a thumbnailer wrote.

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QPainter;

namespace tspot::preview {

class PictureView : public QWidget {
  Q_OBJECT

 public:
  explicit PictureView(QWidget* parent = nullptr);

  void SetImage(QImage image);
  const QImage& Image() const { return image_; }
  bool HasImage() const { return !image_.isNull(); }

  // Draws the picture fitted to `area`. False when there is no picture or the area is empty.
  bool Paint(QPainter& painter, const QRect& area);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  QPixmap scaled_;  // the picture at the size last drawn, so repaints do not scale again
};

}  // namespace tspot::preview
