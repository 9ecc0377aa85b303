#include "preview/ViewerRegistry.h"

#include <QImageReader>
#include <QMimeDatabase>

#include "preview/PdfViewer.h"
#include "preview/TextViewer.h"
#include "preview/ThumbnailViewer.h"
#include "preview/Thumbnailer.h"

namespace tspot::preview {

namespace {

// The canonical name of a type, so that an alias in a table finds the type the database gives
// a file (image/x-bmp is image/bmp).
QString CanonicalName(const QString& name) {
  QMimeDatabase db;
  const QMimeType t = db.mimeTypeForName(name);
  return t.isValid() ? t.name() : name;
}

// The types QImageReader decodes with the plug-ins installed.
QSet<QString> PictureTypes() {
  QSet<QString> out;
  for (const QByteArray& t : QImageReader::supportedMimeTypes())
    out.insert(CanonicalName(QString::fromLatin1(t)));
  return out;
}

}  // namespace

void ViewerRegistry::Register(const QString& mimeType, const QString& name, ViewerFactory create) {
  if (mimeType.isEmpty() || !create) return;
  entries_.push_back(Entry{CanonicalName(mimeType), name, std::move(create)});
}

void ViewerRegistry::SetFallback(const QString& name, ViewerFactory create) {
  fallback_ = Entry{QString(), name, std::move(create)};
}

const ViewerRegistry::Entry* ViewerRegistry::FindExact(const QString& name) const {
  for (const auto& e : entries_)
    if (e.mimeType == name) return &e;
  return nullptr;
}

const ViewerRegistry::Entry* ViewerRegistry::Find(const QMimeType& type) const {
  if (!type.isValid()) return nullptr;
  QStringList own{type.name()};
  own += type.aliases();
  bool picture = false;
  for (const auto& n : own) {
    if (const Entry* e = FindExact(n)) return e;
    if (pictureTypes_.contains(n)) picture = true;
  }
  if (picture) return nullptr;
  for (const auto& parent : type.allAncestors())
    if (const Entry* e = FindExact(parent)) return e;
  return nullptr;
}

std::shared_ptr<ViewerRegistry> ViewerRegistry::Builtin() {
  auto reg = std::make_shared<ViewerRegistry>();
  auto text = [] { return std::unique_ptr<Viewer>(new TextViewer()); };
  reg->Register(QStringLiteral("text/plain"), QStringLiteral("text"), text);
  reg->SetFallback(QStringLiteral("text"), text);
  // The first page of a PDF file, ahead of any thumbnailer for the type: it also says why a
  // file cannot be shown.
  if (PdfPreviewBuilt())
    reg->Register(QStringLiteral("application/pdf"), QStringLiteral("pdf"),
                  [] { return std::unique_ptr<Viewer>(new PdfViewer()); });
  reg->SetPictureTypes(PictureTypes());
  return reg;
}

std::shared_ptr<const ViewerRegistry> ViewerRegistry::Default() {
  static const std::shared_ptr<const ViewerRegistry> table = [] {
    auto reg = Builtin();
    const QSet<QString> pictures = PictureTypes();
    // A thumbnailer for a type the picture loader reads would only give a smaller copy of
    // what the loader shows at full size, and later.
    for (const auto& th : LoadThumbnailers(ThumbnailerFolders())) {
      for (const auto& type : th.mimeTypes) {
        if (pictures.contains(CanonicalName(type))) continue;
        reg->Register(type, th.name,
                      [th] { return std::unique_ptr<Viewer>(new ThumbnailViewer(th)); });
      }
    }
    return std::shared_ptr<const ViewerRegistry>(std::move(reg));
  }();
  return table;
}

}  // namespace tspot::preview
