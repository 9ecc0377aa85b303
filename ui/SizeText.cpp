/*
 * Turns byte counts into display text and typed sizes back into byte counts. The two formatters
 * leave the digits to the engine and pass its text through DisplayText. Parsing matches the
 * trimmed text against one pattern, then scales the number by its unit's power of 1024.
 */
#include "ui/SizeText.h"

#include <QRegularExpression>
#include <cmath>

#include "engine/SearchProgress.h"
#include "engine/SizeFormat.h"
#include "ui/PathText.h"

namespace tspot::ui {

QString SizeText(int64_t bytes) {
  return DisplayText(engine::ShortSize(bytes));
}

QString ExactBytesText(int64_t bytes) {
  if (bytes <= 0) return QStringLiteral("0 bytes");
  const QString count = DisplayText(engine::FormatCount(bytes));
  return bytes == 1 ? QStringLiteral("1 byte") : count + QStringLiteral(" bytes");
}

std::optional<int64_t> ParseSizeText(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return int64_t{0};
  static const QRegularExpression form(
      QStringLiteral("^(\\d+(?:[.,]\\d*)?|[.,]\\d+)\\s*(?:([kKmMgGtT])(?:i?[bB])?|[bB])?$"));
  const QRegularExpressionMatch m = form.match(t);
  if (!m.hasMatch()) return std::nullopt;
  QString number = m.captured(1);
  number.replace(u',', u'.');
  bool ok = false;
  const double value = number.toDouble(&ok);
  if (!ok) return std::nullopt;
  const QString unit = m.captured(2).toLower();
  double scale = 1;
  switch (unit.isEmpty() ? u'\0' : unit.at(0).unicode()) {
    case u'k':
      scale = 1024.0;
      break;
    case u'm':
      scale = 1024.0 * 1024;
      break;
    case u'g':
      scale = 1024.0 * 1024 * 1024;
      break;
    case u't':
      scale = 1024.0 * 1024 * 1024 * 1024;
      break;
    default:
      break;
  }
  // A fraction of a byte goes to the nearest whole one: "1.3k" is 1331.2 and gives 1331.
  const double bytes = std::round(value * scale);
  // 2^63 is the first value past int64_t's range, and exact as a double.
  if (!(bytes >= 0) || bytes >= 9223372036854775808.0) return std::nullopt;
  return static_cast<int64_t>(bytes);
}

}  // namespace tspot::ui
