/*
 * Checks TextForView, which turns the first bytes of a file into the text to display. Readable
 * input is decoded and its line ends become LF; input judged binary becomes a dump with dots for
 * unprintable bytes, broken into lines of limited length. The flag tells whether the file goes on
 * beyond these bytes, which decides how a character cut off at the end is judged.
 */
#include "preview/TextViewer.h"

#include <gtest/gtest.h>

namespace {

using tspot::preview::kDumpLineBytes;
using tspot::preview::TextForView;

TEST(TextForView, Table) {
  struct Case {
    const char* what;
    QByteArray head;
    bool truncated;
    QString shown;
  };
  // QByteArray gets an explicit length where the data holds a NUL.
  const Case cases[] = {
      {"plain text", "one\ntwo\n", false, "one\ntwo\n"},
      {"CR LF and CR become LF", "a\r\nb\rc", false, "a\nb\nc"},
      {"UTF-8 stays", "gr\xc3\xbc\xc3\x9f", false, QString::fromUtf8("gr\xc3\xbc\xc3\x9f")},
      {"byte-order mark dropped", "\xef\xbb\xbfhi", false, "hi"},
      {"control characters but tab become dots", "a\tb\x1b[0m", false, "a\tb.[0m"},
      {"a character cut at the end of the head", "ab\xc3", true, "ab"},
      {"the same bytes at the end of the file are binary", "ab\xc3", false, "ab."},
      {"a NUL makes it binary", QByteArray("ab\0cd\n", 6), false, "ab.cd\n"},
      {"invalid UTF-8 is binary",
       "\xfd\xfe\xff"
       "abc",
       false, "...abc"},
      {"UTF-16 with byte-order mark", QByteArray("\xff\xfeh\0i\0", 6), false, "hi"},
      {"empty file", "", false, ""},
      {"mostly control characters is binary",
       "\x01\x02\x03\x04"
       "abcd",
       false, "....abcd"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextForView(c.head, c.truncated), c.shown) << c.what;
}

TEST(TextForView, LongBinaryLinesAreBroken) {
  // Two full lines and 5 bytes more: the breaks fall between the pieces, with none after the last.
  QByteArray head(kDumpLineBytes * 2 + 5, '\x01');
  const QString shown = TextForView(head, false);
  EXPECT_EQ(shown, QString(kDumpLineBytes, u'.') + u'\n' + QString(kDumpLineBytes, u'.') + u'\n' +
                       QString(5, u'.'));
}

}  // namespace
