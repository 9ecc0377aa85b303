#pragma once
// The lines of the "File information" panel for one catalogue entry: its path (bold), its
// size and date, and for shortcuts, symbolic links and hard-linked files what they point to
// or which other names they have.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/FileRecord.h"
#include "engine/SizeFormat.h"

namespace tspot::preview {

struct InfoLine {
  QString text;
  bool bold = false;
  friend bool operator==(const InfoLine&, const InfoLine&) = default;
};

// How numbers and dates are written: the user's separators and locale unless a test says
// otherwise.
struct InfoFormat {
  engine::NumberSeparators seps = engine::UserSeparators();
  QLocale locale;
};

// "Size: " with the size grouped by thousands and no digits for 0, then " bytes" above 1,
// " byte" for 1, nothing for 0 or -1 (not found).
QString SizeLine(int64_t size, const InfoFormat& fmt);
// "Target size: " with the size in plain decimal, then " bytes" above 1 and nothing otherwise.
QString TargetSizeLine(int64_t size);
// The local date-time text of a time: the short date, a blank and the long time; the date
// alone when the time is exactly midnight.
QString DateTimeText(const QDateTime& time, const QLocale& locale);
// Last modification time of `path` itself (a link is not followed); nothing when unreadable.
std::optional<QDateTime> LastWriteTime(const std::string& path);

// The text shown for a path: control characters, bidirectional controls and bytes that are
// not UTF-8 visibly escaped (platform::VisibleText), as the lists show it; the path itself is
// never taken back from this text.
QString PathText(const std::string& path);

// Every line of the panel for `f` but the names of a hard-linked file, which follow the last
// line ("Hard linked names:") as they are found.
std::vector<InfoLine> InfoLines(const engine::FileRecord& f, const InfoFormat& fmt = InfoFormat());

// The hint of the equal-files list for its first selected entry (its Target), or empty when
// no entry is selected. Shown as both tool tip and status text.
QString ListHint(const engine::FileRecord* first);

// The heading after which the names of a hard-linked file are listed.
QString HardLinkHeading();

}  // namespace tspot::preview
