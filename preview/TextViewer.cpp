#include "preview/TextViewer.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QStringDecoder>

#include "platform/Utf8.h"
#include "preview/FileBytes.h"

namespace tspot::preview {

namespace {

// Length of the valid UTF-8 prefix of `s`; `cutAtEnd` is set when what follows is a sequence
// that is merely incomplete at the end of `s`.
qsizetype ValidUtf8Prefix(const QByteArray& bytes, bool* cutAtEnd) {
  const std::string_view s(bytes.constData(), static_cast<size_t>(bytes.size()));
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    const size_t len = platform::DecodeUtf8(s, i, cp, cutAtEnd);
    if (len == 0) break;
    i += len;
  }
  return static_cast<qsizetype>(i);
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
