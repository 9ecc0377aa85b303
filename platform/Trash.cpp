#include "platform/Trash.h"

#include <gio/gio.h>
#include <gio/gunixmounts.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileSystem.h"
#include "platform/Mounts.h"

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

int CanTrash(const std::string& path, std::string* message) {
  // The same choice of trash as GIO's when it trashes: the home trash for a file on the home
  // trash's volume; otherwise the volume's own trash at its top folder, never on a
  // system-internal mount, and only where that trash exists or can be made.
  auto say = [&](int err, const char* text) {
    if (message) *message = text;
    return err;
  };
  std::string folder(DirPart(path));
  if (folder.empty()) folder = ".";
  auto dir = Stat(folder);
  if (!dir) return say(errno, "The folder of this file cannot be looked at");
  if (::access(folder.c_str(), W_OK) != 0)
    return say(EACCES, "The folder of this file is not writable");
  for (const char* home : {g_get_user_data_dir(), g_get_home_dir()}) {
    auto h = Stat(home);
    if (h && h->st_dev == dir->st_dev) return 0;
  }
  const std::string top = MountPointOf(folder);
  if (GUnixMountEntry* mount = g_unix_mount_at(top.c_str(), nullptr)) {
    const bool internal = g_unix_mount_is_system_internal(mount);
    g_unix_mount_free(mount);
    if (internal) return say(ENOTSUP, "Trashing on system internal mounts is not supported");
  }
  const std::string uid = std::to_string(::getuid());
  const std::string base = top == "/" ? std::string() : top;
  for (const std::string& trash : {base + "/.Trash/" + uid, base + "/.Trash-" + uid}) {
    auto st = LStat(trash);
    if (st && S_ISDIR(st->st_mode) && ::access(trash.c_str(), W_OK) == 0) return 0;
  }
  if (::access(top.c_str(), W_OK) == 0) return 0;
  return say(EACCES, "This volume has no trash folder for this user and none can be made");
}

}  // namespace tspot::platform
