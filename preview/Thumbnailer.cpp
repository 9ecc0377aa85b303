/*
 * Finds thumbnailers described by key files and builds the argument vectors that run them.
 * LoadThumbnailers walks the folders in order and gives each file's bytes to ParseThumbnailer,
 * which undoes the value escapes before SplitExec applies the quoting. Field codes stay in the
 * stored vector until ExpandExec fills them in for one run; because splitting is over by then, a
 * path with blanks or quotes stays inside one argument.
 */
#include "preview/Thumbnailer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace tspot::preview {

namespace {

// Escapes of key-file values: \s \n \t \r \\.
QString UnescapeValue(const QString& v) {
  QString out;
  out.reserve(v.size());
  for (qsizetype i = 0; i < v.size(); ++i) {
    if (v[i] == u'\\' && i + 1 < v.size()) {
      const QChar c = v[++i];
      if (c == u's')
        out += u' ';
      else if (c == u'n')
        out += u'\n';
      else if (c == u't')
        out += u'\t';
      else if (c == u'r')
        out += u'\r';
      else if (c == u'\\')
        out += u'\\';
      else {
        // An unknown escape keeps its backslash, so "\x" stays "\x"; a lone backslash at the end
        // is kept too.
        out += u'\\';
        out += c;
      }
      continue;
    }
    out += v[i];
  }
  return out;
}

bool ProgramExists(const QString& program) {
  if (program.isEmpty()) return false;
  // A name with a slash is checked as a path; a bare name is searched for in PATH.
  if (program.contains(u'/')) {
    QFileInfo fi(program);
    return fi.isFile() && fi.isExecutable();
  }
  return !QStandardPaths::findExecutable(program).isEmpty();
}

}  // namespace

std::optional<QStringList> SplitExec(const QString& exec) {
  QStringList out;
  QString cur;
  // inArg is tracked apart from cur so that an empty quoted argument counts: prog "" x gives three
  // arguments, the second empty.
  bool inArg = false, quoted = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (quoted) {
      if (c == u'\\' && i + 1 < exec.size()) {
        cur += exec[++i];
      } else if (c == u'"') {
        quoted = false;
      } else {
        cur += c;
      }
      continue;
    }
    if (c == u' ' || c == u'\t' || c == u'\n') {
      if (inArg) out.push_back(cur);
      cur.clear();
      inArg = false;
    } else if (c == u'"') {
      // A quote may open in the middle of an argument and does not end it: a"b c"d becomes the
      // single argument ab cd.
      quoted = inArg = true;
    } else {
      cur += c;
      inArg = true;
    }
  }
  if (quoted) return std::nullopt;
  if (inArg) out.push_back(cur);
  if (out.isEmpty()) return std::nullopt;
  return out;
}

std::optional<Thumbnailer> ParseThumbnailer(const QString& name, const QByteArray& content) {
  Thumbnailer t;
  t.name = name;
  bool inGroup = false, sawGroup = false;
  QString exec;
  for (const QByteArray& raw : content.split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      // Any other group header switches this off again, so keys of foreign groups are skipped.
      inGroup = line == QStringLiteral("[Thumbnailer Entry]");
      sawGroup = sawGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const qsizetype eq = line.indexOf(u'=');
    // Skips lines without "=" and lines with nothing before it.
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = UnescapeValue(line.mid(eq + 1).trimmed());
    if (key == QStringLiteral("TryExec")) {
      t.tryExec = value;
    } else if (key == QStringLiteral("Exec")) {
      exec = value;
    } else if (key == QStringLiteral("MimeType")) {
      // Repeated MimeType lines add up, whereas for TryExec and Exec the last line wins.
      for (const QString& m : value.split(u';', Qt::SkipEmptyParts))
        if (!m.trimmed().isEmpty()) t.mimeTypes.push_back(m.trimmed());
    }
  }
  if (!sawGroup || t.mimeTypes.isEmpty()) return std::nullopt;
  // A missing Exec leaves the string empty, which SplitExec refuses, so a returned Thumbnailer has
  // at least one element in exec.
  auto args = SplitExec(exec);
  if (!args) return std::nullopt;
  t.exec = *args;
  return t;
}

QStringList ExpandExec(const QStringList& exec, const ThumbnailArgs& args) {
  QStringList out;
  for (const QString& arg : exec) {
    QString cur;
    bool dropped = false;
    for (qsizetype i = 0; i < arg.size(); ++i) {
      // A "%" that ends the argument has no code after it and is kept as it is.
      if (arg[i] != u'%' || i + 1 >= arg.size()) {
        cur += arg[i];
        continue;
      }
      // Both characters are consumed here and inserted text is not scanned again: "%%s" gives
      // "%s", and a "%" inside a path stays untouched.
      const QChar code = arg[++i];
      if (code == u'i')
        cur += args.input;
      else if (code == u'u')
        cur += args.uri;
      else if (code == u'o')
        cur += args.output;
      else if (code == u's')
        cur += QString::number(args.size);
      else if (code == u'%')
        cur += u'%';
      else
        dropped = true;
    }
    // With an unknown code, "%f" alone vanishes but "-x%f" stays as "-x". An argument that was
    // empty from the start is kept, since nothing was dropped from it.
    if (dropped && cur.isEmpty()) continue;
    out.push_back(cur);
  }
  return out;
}

QString FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  QString out = QStringLiteral("file://");
  // The bytes are taken as unsigned so that c >> 4 is a valid index from 0 to 15; the bytes C3 A9
  // become "%C3%A9" and a blank "%20".
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += QLatin1Char(static_cast<char>(c));
    } else {
      out += u'%';
      out += QLatin1Char(kHex[c >> 4]);
      out += QLatin1Char(kHex[c & 15]);
    }
  }
  return out;
}

QStringList ThumbnailerFolders() {
  QStringList out;
  QString home = qEnvironmentVariable("XDG_DATA_HOME");
  if (home.isEmpty()) home = QDir::homePath() + QStringLiteral("/.local/share");
  out.push_back(home + QStringLiteral("/thumbnailers"));
  QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
  for (const QString& d : dirs.split(u':', Qt::SkipEmptyParts))
    out.push_back(d + QStringLiteral("/thumbnailers"));
  return out;
}

std::vector<Thumbnailer> LoadThumbnailers(const QStringList& folders) {
  std::vector<Thumbnailer> out;
  QSet<QString> seen;
  for (const QString& folder : folders) {
    QDir dir(folder);
    const QStringList files =
        dir.entryList({QStringLiteral("*.thumbnailer")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& file : files) {
      // sizeof counts the closing NUL, hence the minus one: 12 characters are cut.
      const QString name = file.chopped(int(sizeof(".thumbnailer") - 1));
      if (seen.contains(name)) continue;
      // The name is taken before the file is read, so even an unusable file in an earlier folder
      // hides its namesakes in later ones.
      seen.insert(name);
      QFile f(dir.filePath(file));
      if (f.size() > 64 * 1024 || !f.open(QIODevice::ReadOnly)) continue;
      auto t = ParseThumbnailer(name, f.readAll());
      if (!t) continue;
      if (!ProgramExists(t->tryExec.isEmpty() ? t->exec.front() : t->tryExec)) continue;
      out.push_back(std::move(*t));
    }
  }
  return out;
}

}  // namespace tspot::preview
