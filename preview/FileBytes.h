#pragma once
// Reading previewed files by their byte paths: only regular files are opened (a FIFO or a
// device behind a link would block or never end), and every descriptor is closed before the
// call returns, so nothing of the preview keeps a file open.

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>

namespace tspot::preview {

// Opens `path` (links followed) for reading when it is a regular file; -1 otherwise. The
// descriptor is close-on-exec and blocking; the caller closes it.
int OpenRegularFile(const std::string& path);

// The first `limit` bytes of the regular file `path` (fewer when it is shorter), or nothing
// when it cannot be opened or read. `fileSize`, when given, receives the file's size.
std::optional<QByteArray> ReadHead(const std::string& path, int64_t limit,
                                   int64_t* fileSize = nullptr);

}  // namespace tspot::preview
