#include "platform/Trash.h"

#include <gio/gio.h>

#include <cerrno>

namespace tspot::platform {

namespace {

int ErrnoOf(const GError* e) {
  if (e->domain != G_IO_ERROR) return EIO;
  switch (e->code) {
    case G_IO_ERROR_NOT_FOUND:
      return ENOENT;
    case G_IO_ERROR_PERMISSION_DENIED:
      return EACCES;
    case G_IO_ERROR_NOT_SUPPORTED:
      return ENOTSUP;
    case G_IO_ERROR_NO_SPACE:
      return ENOSPC;
    case G_IO_ERROR_READ_ONLY:
      return EROFS;
    case G_IO_ERROR_FILENAME_TOO_LONG:
      return ENAMETOOLONG;
    case G_IO_ERROR_NOT_REGULAR_FILE:
    case G_IO_ERROR_INVALID_FILENAME:
      return EINVAL;
    default:
      return EIO;
  }
}

}  // namespace

int MoveToTrash(const std::string& path, std::string* message) {
  // GIO takes file names as the file system's bytes, so names that are not UTF-8 work too.
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  gboolean ok = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (ok) return 0;
  int err = error ? ErrnoOf(error) : EIO;
  if (message) *message = error && error->message ? error->message : "";
  if (error) g_error_free(error);
  return err;
}

}  // namespace tspot::platform
