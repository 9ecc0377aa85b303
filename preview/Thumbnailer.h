#pragma once
// The desktop's thumbnailers: small programs that write a PNG picture of a file, described by
// key files in <data dir>/thumbnailers/*.thumbnailer (group [Thumbnailer Entry] with TryExec,
// Exec and MimeType). Exec follows the desktop-entry quoting rules and the field codes
// %i (input path), %u (input URI), %o (output path), %s (size in pixels) and %%.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

class QByteArray;

namespace tspot::preview {

struct Thumbnailer {
  QString name;      // the file name without ".thumbnailer"
  QString tryExec;   // empty when the file has none
  QStringList exec;  // Exec split into arguments, field codes still in place
  QStringList mimeTypes;
};

// Splits an Exec value into arguments: blanks separate them, double quotes group, and inside
// quotes a backslash takes the next character literally. Nothing when a quote is not closed or
// the value is empty.
std::optional<QStringList> SplitExec(const QString& exec);

// Parses one .thumbnailer file. Nothing when it has no [Thumbnailer Entry] group, no usable
// Exec or no MimeType.
std::optional<Thumbnailer> ParseThumbnailer(const QString& name, const QByteArray& content);

// The values for the field codes.
struct ThumbnailArgs {
  QString input;   // %i
  QString uri;     // %u
  QString output;  // %o
  int size = 256;  // %s
};

// The argument vector with the field codes filled in, also inside an argument
// ("--size=%s"). An unknown field code is dropped; an argument that held only such a code
// disappears.
QStringList ExpandExec(const QStringList& exec, const ThumbnailArgs& args);

// "file://" followed by the path's bytes, percent-encoded except for unreserved characters
// and "/": exact for names that are not UTF-8.
QString FileUri(const std::string& path);

// Where thumbnailers are described, most important first: $XDG_DATA_HOME/thumbnailers
// (~/.local/share), then each folder of $XDG_DATA_DIRS (/usr/local/share:/usr/share).
QStringList ThumbnailerFolders();

// Every usable thumbnailer of the folders. A file name found in an earlier folder hides the
// same name in later ones; thumbnailers whose TryExec (or, without it, whose program) cannot
// be found are left out.
std::vector<Thumbnailer> LoadThumbnailers(const QStringList& folders);

}  // namespace tspot::preview
