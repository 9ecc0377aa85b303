#pragma once
// Which viewer shows a file, keyed by MIME type. A file's own type is looked up first, then
// its parent types (text/x-csrc falls back to text/plain). The registry is a value: the preview
// takes a shared one, and tests hand it a table of their own.

#include <QMimeType>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

#include "preview/Viewer.h"

namespace tspot::preview {

class ViewerRegistry {
 public:
  struct Entry {
    QString mimeType;
    QString name;  // for diagnostics and tests: "text", a thumbnailer's file name, ...
    ViewerFactory create;
  };

  // Adds a viewer for a type. When several entries name one type, the first added wins.
  void Register(const QString& mimeType, const QString& name, ViewerFactory create);

  // Types the picture loader reads itself. For these the type's own entries count, but not
  // those of its parent types: an SVG picture is not shown as XML text just because XML is
  // text.
  void SetPictureTypes(QSet<QString> types) { pictureTypes_ = std::move(types); }

  // The viewer used for "preview all files" when nothing else shows a file.
  void SetFallback(const QString& name, ViewerFactory create);
  const Entry* Fallback() const { return fallback_.create ? &fallback_ : nullptr; }

  // The entry for `type`: an entry for the type or one of its aliases first, then, breadth
  // first, for its parent types. Null when none.
  const Entry* Find(const QMimeType& type) const;

  const std::vector<Entry>& Entries() const { return entries_; }

  // The program's table: its own text viewer for text/plain (and, through the parent types,
  // every text and source-code type) and as the fallback, then the desktop's thumbnailers for
  // the types the picture loader cannot read. Built once, on first use.
  static std::shared_ptr<const ViewerRegistry> Default();

  // Only the program's own viewers, without thumbnailers.
  static std::shared_ptr<ViewerRegistry> Builtin();

 private:
  const Entry* FindExact(const QString& name) const;

  std::vector<Entry> entries_;
  Entry fallback_;
  QSet<QString> pictureTypes_;
};

}  // namespace tspot::preview
