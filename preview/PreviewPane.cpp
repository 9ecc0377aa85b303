/*
 * Shows one file at a time in a host widget placed inside a window. Setting a name clears the old
 * content and runs Show, which detects the type and then tries the possible displays in turn. Each
 * try begins with Clean, so a failed one leaves nothing behind for the next. A viewer that fails
 * after it started comes back through a queued call to ViewerFailed, which goes on with the
 * remaining choices.
 */
#include "preview/PreviewPane.h"

#include <unistd.h>

#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/FileSystem.h"
#include "preview/FileBytes.h"
#include "preview/PictureView.h"

namespace tspot::preview {

namespace {

// The file's type from its name and its first bytes; the descriptor is closed on return.
QMimeType DetectType(const std::string& path) {
  QMimeDatabase db;
  const int fd = OpenRegularFile(path);
  if (fd < 0) return {};
  QFile file;
  // With AutoCloseHandle the QFile owns the descriptor only once open succeeds, so the failure
  // branch has to close it itself.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return {};
  }
  const std::string_view base = platform::BaseName(path);
  QMimeType t = db.mimeTypeForFileNameAndData(
      QString::fromUtf8(base.data(), static_cast<qsizetype>(base.size())), &file);
  file.close();
  return t;
}

}  // namespace

PreviewPane::PreviewPane(const std::string& name, QWidget* wnd, const QRect* rect,
                         std::shared_ptr<const ViewerRegistry> registry)
    : registry_(registry ? std::move(registry) : ViewerRegistry::Default()), wnd_(wnd) {
  if (wnd) {
    followPane_ = rect == nullptr;
    rect_ = rect ? *rect : wnd->contentsRect();
    wnd->installEventFilter(this);
  }
  EnsureHost();
  name_ = name;
  all_ = false;
  // As SetName with "all" off.
  Show(false);
}

PreviewPane::~PreviewPane() {
  Clean();
  if (wnd_) wnd_->removeEventFilter(this);
  // The window owns host_ as its child and may have deleted it first; the QPointer is then null
  // and this delete does nothing.
  delete host_.data();
}

void PreviewPane::EnsureHost() {
  if (host_ || !wnd_) return;
  host_ = new QWidget(wnd_);
  host_->setGeometry(rect_);
  layout_ = new QVBoxLayout(host_);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  canvas_ = new PictureView(host_);
  layout_->addWidget(canvas_);
  canvas_->hide();
  host_->show();
}

bool PreviewPane::SetName(const std::string& name, bool all) {
  Clean();
  name_ = name;
  all_ = all;
  return Show(all);
}

bool PreviewPane::SetNameRect(const std::string& name, const QRect& rect, bool all) {
  Clean();
  // An explicit area ends the following of the window: later resizes no longer change rect_
  // through eventFilter.
  followPane_ = false;
  rect_ = rect;
  if (host_) host_->setGeometry(rect_);
  name_ = name;
  all_ = all;
  return Show(all);
}

bool PreviewPane::Show(bool all) {
  type_ = QMimeType();
  if (name_.empty()) return false;
  type_ = DetectType(name_);
  if (!type_.isValid()) {
    Clean();  // not a regular file, or it cannot be opened: nothing to show
    return false;
  }
  if (ShowInViewer(false)) return true;
  if (ShowPicture()) return true;
  if (all && ShowInViewer(true)) return true;
  Clean();
  return false;
}

bool PreviewPane::ShowInViewer(bool txt) {
  Clean();
  EnsureHost();
  if (!host_) return false;  // no pane to show anything in
  const ViewerRegistry::Entry* entry = txt ? registry_->Fallback() : registry_->Find(type_);
  if (!entry || !entry->create) return false;
  std::unique_ptr<Viewer> viewer = entry->create();
  if (!viewer) return false;
  // Taken after the Clean above, which raises the counter too. If Clean leaves it at 5, this
  // viewer is 6, and the next Clean makes it 7, so a late failure carrying 6 is ignored.
  const quint64 attempt = ++attempt_;
  ViewRequest req;
  req.path = name_;
  req.mimeType = type_.name();
  req.parent = host_.data();
  req.rect = rect_;
  // Always handled later from the event loop: a viewer may report its failure from inside
  // Load or from one of its own signals.
  QPointer<PreviewPane> self(this);
  req.failed = [self, attempt] {
    if (!self) return;
    QMetaObject::invokeMethod(
        self.data(),
        [self, attempt] {
          if (self) self->ViewerFailed(attempt);
        },
        Qt::QueuedConnection);
  };
  viewer_ = std::move(viewer);
  viewerName_ = entry->name;
  viewerIsFallback_ = txt;
  if (!viewer_->Load(req)) {
    Clean();
    return false;
  }
  if (QWidget* w = viewer_->Widget(); w && layout_) {
    layout_->addWidget(w);
    w->show();
  }
  // A failure reported from inside Load is queued, so ViewerFailed runs after this line and finds
  // kViewer.
  mode_ = kViewer;
  return true;
}

bool PreviewPane::ShowPicture() {
  Clean();
  EnsureHost();
  if (!canvas_) return false;
  const int fd = OpenRegularFile(name_);
  if (fd < 0) return false;
  QImage image;
  {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      return false;
    }
    QImageReader reader(&file);
    // Applies the orientation stored in the picture's metadata, so a photo taken sideways appears
    // upright.
    reader.setAutoTransform(true);
    image = reader.read();
    file.close();  // the picture lives in memory; the file is not held
  }
  if (image.isNull() || image.width() == 0) return false;
  canvas_->SetImage(std::move(image));
  canvas_->show();
  canvas_->update();
  mode_ = kPicture;
  return true;
}

void PreviewPane::ViewerFailed(quint64 attempt) {
  if (attempt != attempt_ || mode_ != kViewer) return;  // an older viewer, already gone
  // Read before Clean, which resets the flag. A fallback viewer that failed is not followed by
  // another try, so it cannot be started over and over.
  const bool wasFallback = viewerIsFallback_;
  Clean();
  bool shown = false;
  if (!wasFallback) shown = ShowPicture() || (all_ && ShowInViewer(true));
  if (!shown) Clean();
  emit Changed(mode_);
}

bool PreviewPane::SetRect(const QRect& rect) {
  rect_ = rect;
  if (host_) host_->setGeometry(rect_);
  switch (mode_) {
    case kPicture:
      if (canvas_) canvas_->update();
      return canvas_ != nullptr;
    case kViewer:
      // The viewer's widget lies inside host_, which already stands at rect_, so only the size is
      // passed on: 300 x 200 at (10, 20) becomes 300 x 200 at (0, 0).
      if (viewer_) viewer_->SetRect(QRect(QPoint(0, 0), rect.size()));
      return true;
    default:
      return false;
  }
}

bool PreviewPane::PaintPane(QPainter& painter) {
  if (mode_ != kPicture || !canvas_) return false;
  return canvas_->Paint(painter, QRect(QPoint(0, 0), rect_.size()));
}

void PreviewPane::Clean() {
  // Makes failures still queued from the current viewer stale, even when no new viewer is started.
  ++attempt_;
  if (viewer_) {
    viewer_->Unload();
    viewer_.reset();
  }
  viewerName_.clear();
  viewerIsFallback_ = false;
  if (canvas_) {
    canvas_->SetImage(QImage());
    canvas_->hide();
  }
  mode_ = kNothing;
}

bool PreviewPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == wnd_ && event->type() == QEvent::Resize && followPane_ && wnd_)
    SetRect(wnd_->contentsRect());
  return QObject::eventFilter(watched, event);
}

}  // namespace tspot::preview
