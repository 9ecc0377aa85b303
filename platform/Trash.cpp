#include "platform/Trash.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Gcc12StringWarning.h"
#include "platform/GioLoader.h"
#include "platform/Mounts.h"
#include "platform/VolumeTrash.h"

namespace tspot::platform {

namespace {

int ErrnoOf(const GioCalls& gio, const GError* e) {
  if (e->domain != gio.io_error_quark()) return EIO;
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

// The entry of identity `id` in the trash folder `trash`, if it has one.
TrashEntry EntryIn(const std::string& trash, const std::string& name, const FileId& id) {
  const std::string files = trash + "/files/";
  auto entry = [&](const std::string& n) {
    auto st = LStat(files + n);
    if (!st || !(IdOf(*st) == id)) return TrashEntry{};
    return TrashEntry{files + n, trash + "/info/" + n + ".trashinfo", id};
  };
  if (TrashEntry e = entry(name); e.found()) return e;
  // A FUSE volume may list other numbers than stat gives: names of this file's own ("name.2",
  // "name.2.ext", as trashes number a second entry of one name) are looked at whatever their
  // listed number.
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  DIR* dir = ::opendir(files.c_str());
  if (!dir) return {};
  TrashEntry found;
  while (const dirent* d = ::readdir(dir)) {
    if (d->d_ino != id.ino && std::string_view(d->d_name).substr(0, stem.size()) != stem) continue;
    if ((found = entry(d->d_name)).found()) break;
  }
  ::closedir(dir);
  return found;
}

// False when the home folder GIO looks at first ($HOME) is not there.
bool HomeExists() {
  struct stat st;
  return ::stat(g_get_home_dir(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

TrashEntry FindTrashEntry(const std::string& path, const FileId& id) {
  const std::string name(BaseName(path));
  std::vector<std::string> trashes{std::string(g_get_user_data_dir()) + "/Trash"};
  std::string folder(DirPart(path));
  TSPOT_GCC12_STRING_WARNING_OFF  // see platform/Gcc12StringWarning.h
  if (folder.empty()) folder = ".";
  TSPOT_GCC12_STRING_WARNING_ON
  const std::string top = MountPointOf(folder);
  const std::string base = top == "/" ? std::string() : top;
  const std::string uid = std::to_string(::getuid());
  trashes.push_back(base + "/.Trash/" + uid);
  trashes.push_back(base + "/.Trash-" + uid);
  for (const std::string& trash : trashes) {
    auto st = Stat(trash);
    if (!st || st->st_dev != id.dev) continue;  // a rename never leaves its volume
    if (TrashEntry e = EntryIn(trash, name, id); e.found()) return e;
  }
  return {};
}

int MoveToTrash(const std::string& path, std::string* message, TrashEntry* where) {
  std::optional<FileId> before;
  if (where) {
    *where = {};
    if (auto st = LStat(path)) before = IdOf(*st);
  }
  const char* why = nullptr;
  const GioCalls* gio = Gio(&why);
  if (!gio) {
    if (message) *message = why ? why : "";
    return ENOTSUP;
  }
  // A read-only volume is said to be one (GIO would say it cannot make a trash folder there).
  std::string folder(DirPart(path));
  TSPOT_GCC12_STRING_WARNING_OFF  // see platform/Gcc12StringWarning.h
  if (folder.empty()) folder = ".";
  TSPOT_GCC12_STRING_WARNING_ON
  if (struct statvfs vfs; ::statvfs(folder.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0) {
    if (message) *message = MountPointOf(folder) + " is mounted read-only";
    return EROFS;
  }
  // GIO refuses every file while the home folder is missing ("No such file or directory"),
  // even one on a volume with a trash of its own: that trash is used here instead.
  if (!HomeExists()) return TrashAtVolumeTop(path, message, where);
  // GIO takes file names as the file system's bytes, so names that are not UTF-8 work too.
  GFile* file = gio->file_new_for_path(path.c_str());
  GError* error = nullptr;
  gboolean ok = gio->file_trash(file, nullptr, &error);
  gio->object_unref(file);
  if (ok) {
    if (where && before) *where = FindTrashEntry(path, *before);
    return 0;
  }
  int err = error ? ErrnoOf(*gio, error) : EIO;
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
  const char* why = nullptr;
  const GioCalls* gio = Gio(&why);
  if (!gio) return say(ENOTSUP, why ? why : "");
  std::string folder(DirPart(path));
  TSPOT_GCC12_STRING_WARNING_OFF  // see platform/Gcc12StringWarning.h
  if (folder.empty()) folder = ".";
  TSPOT_GCC12_STRING_WARNING_ON
  auto dir = Stat(folder);
  if (!dir) return say(errno, "The folder of this file cannot be looked at");
  if (::access(folder.c_str(), W_OK) != 0)
    return say(EACCES, "The folder of this file is not writable");
  for (const char* home : {g_get_user_data_dir(), g_get_home_dir()}) {
    auto h = Stat(home);
    if (h && h->st_dev == dir->st_dev) return 0;
  }
  const std::string top = MountPointOf(folder);
  if (!HomeExists() && top == "/")
    return say(ENOTSUP, (std::string("The home folder ") + g_get_home_dir() +
                         " does not exist, and files on the root volume go to the trash in the "
                         "home folder")
                            .c_str());
  if (GUnixMountEntry* mount = gio->unix_mount_at(top.c_str(), nullptr)) {
    const bool internal = gio->unix_mount_is_system_internal(mount);
    gio->unix_mount_free(mount);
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
