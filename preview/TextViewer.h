#pragma once
// The program's own text viewer: plain text and source code in a read-only, fixed-pitch view.
// Only the first kTextViewBytes of a file are read and shown, never the whole of a large file.
// A file that is not text shows its bytes with the unprintable ones replaced.

#include <QByteArray>
#include <QPointer>
#include <QString>

#include "preview/Viewer.h"

class QPlainTextEdit;

namespace tspot::preview {

inline constexpr qsizetype kTextViewBytes = 256 * 1024;

// The text shown for the first bytes of a file. `truncated` says that the file goes on after
// `head` (a multi-byte character cut at the end is then not a sign of binary data).
//  - UTF-8 without NUL bytes and with few control characters (a byte-order mark is dropped),
//    and UTF-16 with a byte-order mark, are shown as text; line ends CR LF and CR become LF; other
//    control characters but tab become ".".
//  - Anything else is shown byte by byte: printable ASCII, tab and line feeds stay, every other
//    byte becomes ".", and a line is broken after kDumpLineBytes characters.
QString TextForView(const QByteArray& head, bool truncated);
inline constexpr int kDumpLineBytes = 128;

class TextViewer : public Viewer {
 public:
  TextViewer() = default;
  ~TextViewer() override;

  bool Load(const ViewRequest& request) override;
  QWidget* Widget() override;
  void Unload() override;

  // The text shown (for tests).
  QString Text() const;

 private:
  QPointer<QPlainTextEdit> edit_;
};

}  // namespace tspot::preview
