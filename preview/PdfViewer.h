#pragma once
// PDF files: the first page drawn by Poppler, fitted to the pane; or, for a file Poppler cannot
// draw (encrypted, damaged, too large to read), a line that says why instead of an empty pane.
// The file is read into memory once and not held open.

#include <QByteArray>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>

#include "preview/Viewer.h"

class QLabel;
class QStackedWidget;

namespace Poppler {
class Document;
}

namespace tspot::preview {

class PictureView;

// Files above this size are not read for their first page.
inline constexpr int64_t kPdfViewBytes = 256LL * 1024 * 1024;

// Whether this build draws PDF files (Poppler's Qt 6 binding was found).
bool PdfPreviewBuilt();

class PdfViewer : public Viewer {
 public:
  PdfViewer();
  ~PdfViewer() override;

  bool Load(const ViewRequest& request) override;
  QWidget* Widget() override;
  void SetRect(const QRect& rect) override;
  void Unload() override;

  // For tests: the picture of the first page (null when none), and the line shown instead.
  QImage Page() const;
  QString Problem() const;

 private:
  void Render();
  void ShowProblem(const QString& text);

  std::unique_ptr<Poppler::Document> doc_;
  QRect rect_;
  QPointer<QStackedWidget> stack_;
  QPointer<PictureView> picture_;
  QPointer<QLabel> problem_;
};

}  // namespace tspot::preview
