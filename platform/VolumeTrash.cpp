/*
 * Moves a file into a trash folder on its own volume by renaming it. TrashAtVolumeTop finds the
 * mount point, turns away the root volume and system internal mounts, lets TopTrash pick the trash
 * folder, and claims a free name by creating the info file before the file itself moves. Errors
 * travel as errno values with 0 for success, so each helper's result can be tested and returned at
 * once.
 */
#include "platform/VolumeTrash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "platform/Gcc12StringWarning.h"
#include "platform/GioLoader.h"
#include "platform/Mounts.h"
#include "platform/UniqueFd.h"

namespace tspot::platform {

namespace {

// A folder `dir` that is ours to trash into: made 0700 when missing; an existing one must be a
// real folder (not a symbolic link) owned by us and not open to others.
int OwnFolder(const std::string& dir) {
  // Creating first and looking afterwards leaves no gap between a test and the mkdir; EEXIST is
  // the one failure that leads on to the checks below.
  if (::mkdir(dir.c_str(), 0700) == 0) return 0;
  if (errno != EEXIST) return errno;
  auto st = LStat(dir);
  if (!st) return errno;
  // LStat does not follow links, so a symbolic link fails S_ISDIR here even when it points to a
  // folder.
  if (!S_ISDIR(st->st_mode) || st->st_uid != ::getuid()) return EACCES;
  return 0;
}

// The trash folder of the volume whose top is `top` ("" for "/"), made when missing.
int TopTrash(const std::string& top, std::string& trash) {
  const std::string uid = std::to_string(::getuid());
  // $top/.Trash shared by all users: used only when the administrator made it right.
  if (auto shared = LStat(top + "/.Trash");
      shared && S_ISDIR(shared->st_mode) && (shared->st_mode & S_ISVTX) != 0) {
    trash = top + "/.Trash/" + uid;
    // With uid 1000 on /mnt/usb this tries /mnt/usb/.Trash/1000; if that fails, its error is
    // dropped and /mnt/usb/.Trash-1000 is tried instead.
    if (OwnFolder(trash) == 0) return 0;
  }
  trash = top + "/.Trash-" + uid;
  return OwnFolder(trash);
}

std::string Now() {
  char text[32] = "";
  const time_t t = ::time(nullptr);
  struct tm local;
  // Local time without a zone; if localtime_r fails, the text stays empty.
  if (localtime_r(&t, &local)) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

bool WriteAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part: after 60 of 100 bytes the next round starts at offset 60 and
    // asks for the remaining 40.
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string TrashInfoPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes above 127 from turning negative and indexing before kHex; the
  // bytes C3 A9 become "%C3%A9", a space "%20".
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' ||
                       c == '*' || c == '\'' || c == '(' || c == ')';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

int TrashAtVolumeTop(const std::string& path, std::string* message, TrashEntry* where) {
  // Sets the message, if one is wanted, and hands the error back, so a failure is reported and
  // returned in one statement.
  auto say = [&](int err, const std::string& text) {
    if (message) *message = text;
    return err;
  };
  if (where) *where = {};
  auto st = LStat(path);
  if (!st) return say(errno, {});
  std::string folder(DirPart(path));
  TSPOT_GCC12_STRING_WARNING_OFF  // see platform/Gcc12StringWarning.h
  if (folder.empty()) folder = ".";
  TSPOT_GCC12_STRING_WARNING_ON
  const std::string top = MountPointOf(folder);
  if (top == "/")
    return say(ENOTSUP, std::string("The home folder ") + g_get_home_dir() +
                            " does not exist, and files on the root volume go to the trash in "
                            "the home folder");
  // When GIO or a mount entry for the top is not available, this check is passed over.
  if (const GioCalls* gio = Gio(nullptr)) {
    if (GUnixMountEntry* mount = gio->unix_mount_at(top.c_str(), nullptr)) {
      const bool internal = gio->unix_mount_is_system_internal(mount);
      gio->unix_mount_free(mount);
      if (internal) return say(ENOTSUP, "Trashing on system internal mounts is not supported");
    }
  }
  std::string trash;
  if (int err = TopTrash(top, trash))
    return say(err, "The trash folder at the top of " + top + " cannot be made");
  const std::string files = trash + "/files/", info = trash + "/info/";
  if (int err = OwnFolder(files); err != 0)
    return say(err, "The trash folder " + files + " cannot be made");
  if (int err = OwnFolder(info); err != 0)
    return say(err, "The trash folder " + info + " cannot be made");

  // Paths in a volume's trash are told from the volume's top.
  const std::string relative = path.substr(top.size() + 1);
  const std::string text =
      "[Trash Info]\nPath=" + TrashInfoPath(relative) + "\nDeletionDate=" + Now() + "\n";
  const std::string name(BaseName(path));
  for (int n = 1; n < 10000; ++n) {
    std::string entry = name;
    if (n > 1) {
      // "name.2.ext", as file managers number a second entry of one name.
      const size_t dot = name.rfind('.');
      // For n = 2, "a.txt" gives "a.2.txt" and "a.tar.gz" gives "a.tar.2.gz"; "README" and
      // ".profile" have no extension to keep and give "README.2" and ".profile.2".
      entry = dot == std::string::npos || dot == 0
                  ? name + "." + std::to_string(n)
                  : name.substr(0, dot) + "." + std::to_string(n) + name.substr(dot);
    }
    const std::string infoFile = info + entry + ".trashinfo";
    // O_EXCL makes creating the info file the claim on the name: of two processes trying the same
    // one, a single one succeeds and the other moves to the next number.
    UniqueFd fd(::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.ok()) {
      if (errno == EEXIST) continue;
      return say(errno, "The trash information " + infoFile + " cannot be written");
    }
    if (!WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0) {
      // Saved before unlink can change errno; EIO stands in for 0, which the caller would take for
      // success.
      const int err = errno ? errno : EIO;
      ::unlink(infoFile.c_str());
      return say(err, "The trash information " + infoFile + " cannot be written");
    }
    fd.reset();
    const int err = RenameNoReplace(path, files + entry);
    // "files" can hold a name that has no info file, so the claim is given up and the next number
    // tried.
    if (err == EEXIST) {
      ::unlink(infoFile.c_str());
      continue;
    }
    if (err != 0) {
      ::unlink(infoFile.c_str());
      return say(err, {});
    }
    if (where) *where = TrashEntry{files + entry, infoFile, IdOf(*st)};
    return 0;
  }
  return say(EEXIST, "The trash at " + trash + " has no free name for this file");
}

}  // namespace tspot::platform
