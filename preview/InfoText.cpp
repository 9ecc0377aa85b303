/*
 * Turns one file record into the text lines that describe it. InfoLines puts the list together
 * from the small formatters here, which keep no state of their own and can be called alone. Dates
 * are read from the file system at each call, while the target size is the one stored in the
 * record, so the two may describe different moments.
 */
#include "preview/InfoText.h"

#include <QDateTime>
#include <QTimeZone>

#include "engine/Scanner.h"
#include "platform/FileSystem.h"
#include "platform/VisibleText.h"

namespace tspot::preview {

QString SizeLine(int64_t size, const InfoFormat& fmt) {
  QString line =
      QStringLiteral("Size: ") + QString::fromStdString(engine::FormatCount(size, fmt.seps));
  if (size > 1)
    line += QStringLiteral(" bytes");
  else if (size == 1)
    line += QStringLiteral(" byte");
  return line;
}

QString TargetSizeLine(int64_t size) {
  QString line = QStringLiteral("Target size: ") + QString::number(size);
  if (size > 1) line += QStringLiteral(" bytes");
  return line;
}

QString DateTimeText(const QDateTime& time, const QLocale& locale) {
  const QDateTime local = time.toLocalTime();
  QString text = locale.toString(local.date(), QLocale::ShortFormat);
  if (local.time() != QTime(0, 0)) {
    text += u' ';
    // The long time format can include the time zone, which needs the full date-time; a bare QTime
    // could not supply it.
    text += locale.toString(local, locale.timeFormat(QLocale::LongFormat));
  }
  return text;
}

std::optional<QDateTime> LastWriteTime(const std::string& path) {
  auto st = platform::LStat(path);
  if (!st) return std::nullopt;
  // Whole milliseconds, as the date-time text and its midnight test see them.
  const int64_t ms =
      static_cast<int64_t>(st->st_mtim.tv_sec) * 1000 + st->st_mtim.tv_nsec / 1000000;
  // For example 5 s and 999999999 ns give 5 * 1000 + 999 = 5999 ms. A time less than a millisecond
  // after midnight thus counts as midnight in DateTimeText.
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

QString PathText(const std::string& path) {
  const std::string shown = platform::VisibleText(path);
  return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

QString ListHint(const engine::FileRecord* first) {
  return first ? PathText(first->Target()) : QString();
}

QString HardLinkHeading() {
  return QStringLiteral("Hard linked names:");
}

std::vector<InfoLine> InfoLines(const engine::FileRecord& f, const InfoFormat& fmt) {
  std::vector<InfoLine> lines;
  lines.push_back({PathText(f.Path()), true});
  lines.push_back({SizeLine(engine::FileSizeOf(f.Path()), fmt), false});
  // The date line is left out when lstat fails, so a line's position in the list does not tell
  // what it holds.
  if (auto t = LastWriteTime(f.Path()))
    lines.push_back({QStringLiteral("Date: ") + DateTimeText(*t, fmt.locale), false});
  switch (f.Kind()) {
    case engine::kHardLink:
      lines.push_back({QString(), false});
      lines.push_back({HardLinkHeading(), true});
      break;
    case engine::kSymlink:
      lines.push_back({QString(), false});
      lines.push_back({QStringLiteral("Symbolic link pointing to"), true});
      lines.push_back({PathText(f.Target()), false});
      break;
    case engine::kShortcut:
      lines.push_back({QString(), false});
      lines.push_back({QStringLiteral("Shortcut pointing to"), true});
      lines.push_back({PathText(f.Target()), false});
      break;
    default:
      break;
  }
  // Hard links skip this block, which keeps their heading as the last line for the names appended
  // after it.
  if (f.Kind() == engine::kShortcut || f.Kind() == engine::kSymlink) {
    lines.push_back({TargetSizeLine(f.Size), false});
    // A target that is itself a link gives the link's own date, since LastWriteTime does not
    // follow it.
    if (!f.Target().empty())
      if (auto t = LastWriteTime(f.Target()))
        lines.push_back({QStringLiteral("Target date: ") + DateTimeText(*t, fmt.locale), false});
  }
  return lines;
}

}  // namespace tspot::preview
