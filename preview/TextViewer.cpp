#include "preview/TextViewer.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QStringDecoder>

#include "preview/FileBytes.h"

namespace tspot::preview {

namespace {

// Length of the valid UTF-8 prefix of `s`; `cutAtEnd` is set when what follows is a sequence
// that is merely incomplete at the end of `s`.
qsizetype ValidUtf8Prefix(const QByteArray& s, bool* cutAtEnd) {
  *cutAtEnd = false;
  const auto* p = reinterpret_cast<const unsigned char*>(s.constData());
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    int len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return i;
    }
    if (i + len > n) {
      // Incomplete at the end: the continuation bytes present must still be valid.
      for (qsizetype k = i + 1; k < n; ++k)
        if ((p[k] & 0xC0) != 0x80) return i;
      *cutAtEnd = true;
      return i;
    }
    for (int k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
    i += len;
  }
  return n;
}

// Text has few control characters besides tab, line ends, form feed and escape; more than one
// byte in 32 of them says the file is binary even when its bytes happen to be valid UTF-8.
bool MostlyControl(const QByteArray& s) {
  qsizetype n = 0;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1b) || c == 0x7f)
      ++n;
  }
  return n * 32 > s.size();
}

// Line ends to LF, other control characters but tab to ".".
QString CleanText(const QString& in) {
  QString out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    const QChar c = in[i];
    if (c == u'\r') {
      out += u'\n';
      if (i + 1 < in.size() && in[i + 1] == u'\n') ++i;
    } else if (c == u'\n' || c == u'\t') {
      out += c;
    } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
      out += u'.';
    } else {
      out += c;
    }
  }
  return out;
}

QString Dump(const QByteArray& head) {
  QString out;
  out.reserve(head.size() + head.size() / kDumpLineBytes + 1);
  int column = 0;
  for (const char ch : head) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += u'\n';
      column = 0;
      continue;
    }
    if (column == kDumpLineBytes) {
      out += u'\n';
      column = 0;
    }
    out += (c == '\t' || (c >= 0x20 && c < 0x7F)) ? QChar(c) : QChar(u'.');
    ++column;
  }
  return out;
}

}  // namespace

QString TextForView(const QByteArray& head, bool truncated) {
  if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
    QStringDecoder dec(head.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                   : QStringDecoder::Utf16BE);
    QString text = dec.decode(head.mid(2));
    if (!dec.hasError() || truncated) return CleanText(text);
  }
  QByteArray body = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
  if (!body.contains('\0') && !MostlyControl(body)) {
    bool cut = false;
    const qsizetype valid = ValidUtf8Prefix(body, &cut);
    if (valid == body.size() || (cut && truncated))
      return CleanText(QString::fromUtf8(body.constData(), valid));
  }
  return Dump(head);
}

TextViewer::~TextViewer() {
  Unload();
}

bool TextViewer::Load(const ViewRequest& request) {
  Unload();
  int64_t size = 0;
  // The file is opened, read and closed here: the view holds text, never the file.
  auto head = ReadHead(request.path, kTextViewBytes, &size);
  if (!head) return false;
  auto* edit = new QPlainTextEdit(request.parent);
  edit->setReadOnly(true);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  edit->setPlainText(TextForView(*head, size > head->size()));
  edit_ = edit;
  return true;
}

QWidget* TextViewer::Widget() {
  return edit_.data();
}

void TextViewer::Unload() {
  delete edit_.data();
  edit_.clear();
}

QString TextViewer::Text() const {
  return edit_ ? edit_->toPlainText() : QString();
}

}  // namespace tspot::preview
