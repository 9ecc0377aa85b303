#include "preview/PdfViewer.h"

#include <QLabel>
#include <QStackedWidget>
#include <algorithm>

#include "preview/FileBytes.h"
#include "preview/PictureView.h"

#ifdef TSPOT_HAVE_POPPLER
#include <poppler-qt6.h>
#endif

// Without Poppler the viewer is never registered and holds no document, but its pointer
// still needs a complete type to delete.
#ifndef TSPOT_HAVE_POPPLER
namespace Poppler {
class Document {};
}  // namespace Poppler
#endif

namespace tspot::preview {

bool PdfPreviewBuilt() {
#ifdef TSPOT_HAVE_POPPLER
  return true;
#else
  return false;
#endif
}

PdfViewer::PdfViewer() = default;

PdfViewer::~PdfViewer() {
  Unload();
}

bool PdfViewer::Load(const ViewRequest& request) {
  Unload();
  rect_ = request.rect;
  stack_ = new QStackedWidget(request.parent);
  picture_ = new PictureView(stack_);
  problem_ = new QLabel(stack_);
  problem_->setAlignment(Qt::AlignCenter);
  problem_->setWordWrap(true);
  problem_->setTextFormat(Qt::PlainText);
  stack_->addWidget(picture_);
  stack_->addWidget(problem_);

  int64_t size = 0;
  const std::optional<QByteArray> bytes = ReadHead(request.path, kPdfViewBytes, &size);
  if (!bytes) {
    ShowProblem(QObject::tr("This PDF file could not be read."));
    return true;
  }
  if (size > kPdfViewBytes) {
    ShowProblem(QObject::tr("This PDF file is too large to preview."));
    return true;
  }
#ifdef TSPOT_HAVE_POPPLER
  // Poppler writes what it finds wrong in a file to the standard error; the pane says it.
  Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
  doc_ = Poppler::Document::loadFromData(*bytes);
  if (!doc_) {
    ShowProblem(QObject::tr("This PDF file is damaged: its pages cannot be shown."));
    return true;
  }
  if (doc_->isLocked()) {
    doc_.reset();
    ShowProblem(
        QObject::tr("This PDF file is encrypted: its pages cannot be shown without "
                    "its password."));
    return true;
  }
  doc_->setRenderHint(Poppler::Document::Antialiasing);
  doc_->setRenderHint(Poppler::Document::TextAntialiasing);
  Render();
#else
  ShowProblem(QObject::tr("This build cannot show PDF files."));
#endif
  return true;
}

void PdfViewer::Render() {
#ifdef TSPOT_HAVE_POPPLER
  if (!doc_ || !picture_) return;
  std::unique_ptr<Poppler::Page> page = doc_->numPages() > 0 ? doc_->page(0) : nullptr;
  const QSizeF points = page ? page->pageSizeF() : QSizeF();
  if (!page || points.width() <= 0 || points.height() <= 0) {
    doc_.reset();
    ShowProblem(QObject::tr("This PDF file is damaged: its pages cannot be shown."));
    return;
  }
  // Fitted to the pane (a point is 1/72 inch), at a resolution that stays readable when the
  // pane is small and bounded when it is large.
  const QSize pane = rect_.size().isValid() && !rect_.isEmpty() ? rect_.size() : QSize(400, 400);
  const double scale = std::min(pane.width() / points.width(), pane.height() / points.height());
  const double dpi = std::clamp(72.0 * scale * picture_->devicePixelRatioF(), 36.0, 300.0);
  QImage image = page->renderToImage(dpi, dpi);
  if (image.isNull()) {
    doc_.reset();
    ShowProblem(QObject::tr("This PDF file is damaged: its first page cannot be drawn."));
    return;
  }
  picture_->SetImage(std::move(image));
  stack_->setCurrentWidget(picture_);
#endif
}

void PdfViewer::ShowProblem(const QString& text) {
  if (!problem_) return;
  problem_->setText(text);
  stack_->setCurrentWidget(problem_);
}

QWidget* PdfViewer::Widget() {
  return stack_;
}

void PdfViewer::SetRect(const QRect& rect) {
  const bool larger = rect.width() > rect_.width() || rect.height() > rect_.height();
  rect_ = rect;
  // The picture is fitted anew on every paint; only a larger pane needs more pixels.
  if (larger && doc_) Render();
}

void PdfViewer::Unload() {
  doc_.reset();
  delete stack_.data();
}

QImage PdfViewer::Page() const {
  return picture_ && stack_ && stack_->currentWidget() == picture_ ? picture_->Image() : QImage();
}

QString PdfViewer::Problem() const {
  return problem_ && stack_ && stack_->currentWidget() == problem_ ? problem_->text() : QString();
}

}  // namespace tspot::preview
