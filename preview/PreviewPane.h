#pragma once
// The preview pane: shows the file selected in the equal-files list. For a file it tries, in
// this order: (1) a viewer registered for the file's MIME type (or a parent type); (2) the file
// as a picture, fitted to the pane; (3) when "preview all files" is on, the text viewer.
// Otherwise the pane stays empty. Nothing is ever reported to the user.
//
// No descriptor of the program stays open on the file shown: the picture is decoded into
// memory and the text viewer keeps only the text it read. A thumbnailer still running is
// killed when the preview moves on, so SetName with an empty name lets go of the file at once
// (the actions give the preview an empty name before they touch a file).

#include <QMimeType>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>
#include <string>

#include "preview/Viewer.h"
#include "preview/ViewerRegistry.h"

class QPainter;
class QVBoxLayout;
class QWidget;

namespace tspot::preview {

class PictureView;

class PreviewPane : public QObject {
  Q_OBJECT

 public:
  enum Mode : int { kNothing = 0, kViewer = 1, kPicture = 2 };

  // A preview inside the pane `wnd` (its child widget covers `rect`, in `wnd`'s coordinates,
  // or `wnd`'s contents rectangle when `rect` is null, and then follows `wnd`'s size). Shows
  // `name` as SetName does with `all` false. `registry` null: the program's table.
  PreviewPane(const std::string& name, QWidget* wnd, const QRect* rect = nullptr,
              std::shared_ptr<const ViewerRegistry> registry = nullptr);
  ~PreviewPane() override;
  PreviewPane(const PreviewPane&) = delete;
  PreviewPane& operator=(const PreviewPane&) = delete;

  // Lets go of what is shown, then shows `name` (bytes; empty: nothing). `all` is the state
  // of "A&ll". True when something is shown (or a viewer is preparing it).
  bool SetName(const std::string& name, bool all);
  // As SetName, after storing `rect` as the pane's area.
  bool SetNameRect(const std::string& name, const QRect& rect, bool all);
  // The pane's area changed. False when nothing is shown.
  bool SetRect(const QRect& rect);
  // Draws the picture fitted to the pane's area (origin 0,0, the stored size) with `painter`
  // (picture mode only); false when there is nothing to draw. The pane's own widget paints the
  // same way on every paint event.
  bool PaintPane(QPainter& painter);
  // Lets go of everything shown; the mode becomes kNothing.
  void Clean();

  int Mode() const { return mode_; }
  const std::string& Name() const { return name_; }
  const QRect& Rect() const { return rect_; }
  // The file's type as detected at the last SetName (invalid when no file).
  const QMimeType& FileType() const { return type_; }
  // The viewer in use (mode kViewer), its registry name, and the widget of the pane.
  Viewer* CurrentViewer() const { return viewer_.get(); }
  const QString& ViewerName() const { return viewerName_; }
  QWidget* PaneWidget() const { return host_.data(); }

 signals:
  // A viewer that had started failed later and the preview moved on to the next choice;
  // `mode` is the outcome.
  void Changed(int mode);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Show(bool all);
  bool ShowInViewer(bool txt);
  bool ShowPicture();
  void ViewerFailed(quint64 attempt);
  void EnsureHost();

  std::shared_ptr<const ViewerRegistry> registry_;
  QPointer<QWidget> wnd_;
  QPointer<QWidget> host_;
  QVBoxLayout* layout_ = nullptr;
  QPointer<PictureView> canvas_;
  QRect rect_;
  bool followPane_ = true;

  int mode_ = kNothing;
  std::string name_;
  bool all_ = false;
  QMimeType type_;
  std::unique_ptr<Viewer> viewer_;
  QString viewerName_;
  bool viewerIsFallback_ = false;
  quint64 attempt_ = 0;  // counts viewer starts, so a late failure of an old one is ignored
};

}  // namespace tspot::preview
