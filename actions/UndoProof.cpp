/*
 * Compares what a journal record claims with what the disk holds now, without changing anything.
 * The base is file identity, an inode number together with its file system; ProveMade adds a test
 * for each kind of step, and ProveTrashEntry adds the layout of a trash and the text of its info
 * file. Both answer with an empty text for proof and otherwise with a reason fit to show the user.
 * An answer holds only for the moment of the call, so it has to be asked for right before the
 * change it permits.
 */
#include "actions/UndoProof.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileSystem.h"
#include "platform/FileSystemIdentity.h"
#include "platform/Shortcut.h"
#include "platform/UniqueFd.h"

namespace tspot::actions {

namespace {

// The folder of a name ("/" for a name in the root, "." for a bare name).
std::string FolderOf(const std::string& path) {
  std::string dir(platform::DirPart(path));
  // The length test keeps "/" whole, while "/a/" becomes "/a" so that BaseName and FolderOf can be
  // applied to the result again.
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir.empty() ? std::string(".") : dir;
}

// A path that is absolute and already in its lexical normal form: no ".", "..", "//".
bool IsPlainAbsolute(const std::string& path) {
  // The trash checks cut paths apart as text, and a ".." or a doubled slash would let the text
  // name one folder and the disk another.
  return !path.empty() && path[0] == '/' && platform::LexicallyNormal(path) == path;
}

std::string LinkText(const std::string& path) {
  std::string text(4096, '\0');
  const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
  // readlink cuts a long text short without an error, so a result that fills the buffer may be
  // incomplete: 4095 bytes is the longest text accepted. The empty answer matches nothing, because
  // ProveMade refuses an empty `kept`.
  if (n < 0 || static_cast<size_t>(n) >= text.size()) return {};
  text.resize(static_cast<size_t>(n));
  return text;
}

// The bytes of a small regular file, read without following a link; false when it is not one.
bool ReadSmallFile(const std::string& path, size_t limit, std::string& out) {
  // O_NONBLOCK keeps a fifo under this name from stalling the open. The checks below use the open
  // descriptor, so they concern the very file that is read.
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat st;
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<size_t>(st.st_size) > limit)
    return false;
  out.clear();
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, static_cast<size_t>(n));
    // The size is tested again because the file can grow after the fstat. On a false return `out`
    // may hold part of the contents.
    if (out.size() > limit) return false;
  }
}

// "%2F" and its kin decoded, as a .trashinfo escapes its path; false on a bad escape.
bool UrlDecode(std::string_view text, std::string& out) {
  out.clear();
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: "%41" has size 3 and passes with i = 0, "%4" has size 2 and is
    // refused.
    if (i + 2 >= text.size()) return false;
    const int hi = digit(text[i + 1]), lo = digit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    // For "%41", hi is 4 and lo is 1, giving 65, the letter A. A "+" is not an escape here and
    // stays as it is.
    out += static_cast<char>(hi << 4 | lo);
    i += 2;
  }
  return true;
}

// The original path a .trashinfo holds (its "Path=" key in the "[Trash Info]" group), made
// absolute against `top` when relative; empty when there is none.
std::string InfoPath(const std::string& text, const std::string& top) {
  bool inGroup = false;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line[0] == '[') {
      // Any other group's header turns this off again, so a "Path=" line outside the trash group
      // is not taken.
      inGroup = line == "[Trash Info]";
      continue;
    }
    if (!inGroup || line.substr(0, 5) != "Path=") continue;
    std::string path;
    // The first "Path=" line of the group decides: a bad escape or an empty value ends the search
    // instead of trying a later line.
    if (!UrlDecode(line.substr(5), path) || path.empty()) return {};
    if (path[0] == '/') return path;
    // With top "/mnt/v", "docs/a" gives "/mnt/v/docs/a"; a top of "/" gets no second slash.
    // Without a top, a relative path is refused.
    return top.empty() ? std::string() : (top == "/" ? "/" : top + "/") + path;
  }
  return {};
}

}  // namespace

std::string FileSystemOf(const std::string& path, dev_t dev) {
  std::string id = platform::FileSystemIdentity(FolderOf(path), dev);
  // Major 8 and minor 1 give "dev:8:1". This text matches a recorded one only while the device
  // keeps its number.
  if (id.empty()) id = "dev:" + std::to_string(::major(dev)) + ":" + std::to_string(::minor(dev));
  return id;
}

bool IsRecordedFile(const JournalLine& rec, const std::string& prefix, const std::string& path,
                    const struct stat& st) {
  // An inode number is unique only within one file system, so it must be recorded and match, and
  // the file system must match too. When the record holds a lasting identity, that alone decides:
  // a mismatch is not rescued by an equal device number.
  if (!rec.Has(prefix + "Ino")) return false;
  if (static_cast<ino_t>(rec.Int(prefix + "Ino")) != st.st_ino) return false;
  const std::string fs = rec.Str(prefix + "Fs");
  if (!fs.empty()) return FileSystemOf(path, st.st_dev) == fs;
  return rec.Has(prefix + "Dev") && static_cast<dev_t>(rec.Int(prefix + "Dev")) == st.st_dev;
}

bool HoldsRecordedFile(const JournalLine& rec, const std::string& prefix, const std::string& path) {
  auto st = platform::LStat(path);
  return st && IsRecordedFile(rec, prefix, path, *st);
}

std::string ProveMade(const JournalLine& rec, const std::string& op, const std::string& at,
                      const std::string& kept) {
  const std::string notOurs = at + " is no longer what the action made";
  auto st = platform::LStat(at);
  if (!st) return at + " is gone";
  // This test is skipped for records without the identity of what was made; the tests by kind
  // below then carry the proof alone.
  if (rec.Has("madeIno") && !IsRecordedFile(rec, "made", at, *st)) return notOurs;
  if (op == "symlink") {
    // The link's text is compared, not the file it leads to, so a link whose target is gone can
    // still be proven.
    if (!S_ISLNK(st->st_mode) || kept.empty() || LinkText(at) != kept) return notOurs;
    return {};
  }
  if (op == "shortcut") {
    std::string bytes;
    if (!S_ISREG(st->st_mode) || kept.empty() ||
        !ReadSmallFile(at, platform::kMaxShortcutBytes, bytes) ||
        platform::ParseShortcutTarget(bytes, FolderOf(at)) != kept)
      return notOurs;
    return {};
  }
  if (op == "hardlink") {
    // Another name of the kept file, which the kept name still holds: taking this name away
    // loses nothing.
    auto k = platform::LStat(kept);
    // Three files must be one: the kept file as recorded, the file at `at` and the file at `kept`.
    // If the kept name had been replaced since, `at` might be the last name of the contents.
    if (!S_ISREG(st->st_mode) || !k || !S_ISREG(k->st_mode) ||
        !IsRecordedFile(rec, "kept", at, *st) || !(platform::IdOf(*k) == platform::IdOf(*st)))
      return notOurs + " (a hard link to the kept file " + kept + ")";
    // Two spellings can be one name: if /b is a symbolic link to /a, then /a/x and /b/x pass the
    // test above, and removing one removes the other. The folders are therefore compared by
    // identity, not as text.
    auto da = platform::Stat(FolderOf(at));
    auto dk = platform::Stat(FolderOf(kept));
    if (platform::BaseName(at) == platform::BaseName(kept) && da && dk &&
        platform::IdOf(*da) == platform::IdOf(*dk))
      return at + " is the kept file's own name";
    return {};
  }
  if (op == "clone") {
    // A clone is proven by identity only; `kept` is not looked at, and the caller passes it empty.
    if (!S_ISREG(st->st_mode) || !IsRecordedFile(rec, "item", at, *st)) return notOurs;
    return {};
  }
  return "a step of the unknown kind \"" + op + "\"";
}

std::string ProveTrashEntry(const JournalLine& rec, const std::string& file,
                            const std::string& info,
                            const std::function<bool(const std::string&)>& isOriginal) {
  const std::string notTrash = file + " is not an entry of a trash";
  // The checks run from text to disk: the shape of both paths, then the info file's contents, then
  // the identity of the entry itself.
  if (!IsPlainAbsolute(file) || !IsPlainAbsolute(info)) return notTrash;
  const std::string name(platform::BaseName(file));
  const std::string folder = FolderOf(file);
  if (name.empty() || platform::BaseName(folder) != "files") return notTrash;
  const std::string trash = FolderOf(folder);
  const std::string trashName(platform::BaseName(trash));
  // Where a relative original path starts: the top of the volume that holds the trash.
  std::string top;
  auto allDigits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (trashName == "Trash") {
    top.clear();  // the home trash holds absolute paths only
  } else if (trashName.rfind(".Trash-", 0) == 0 && allDigits(trashName.substr(7))) {
    // For /mnt/v/.Trash-1000/files/a.txt the trash is /mnt/v/.Trash-1000 and the top is /mnt/v.
    top = FolderOf(trash);
  } else if (allDigits(trashName) && platform::BaseName(FolderOf(trash)) == ".Trash") {
    // This form lies one folder deeper: /mnt/v/.Trash/1000/files/a.txt also has the top /mnt/v.
    top = FolderOf(FolderOf(trash));
  } else {
    return notTrash;
  }
  if (info != trash + "/info/" + name + ".trashinfo")
    return info + " is not the trash information of " + file;
  std::string text;
  if (!ReadSmallFile(info, 65536, text)) return "its trash information " + info + " is gone";
  const std::string original = InfoPath(text, top);
  // The caller decides which original counts: the file's own path for a deletion, one of its
  // backup names for a replaced file.
  if (original.empty() || !isOriginal(original))
    return "the trash information " + info + " names another file";
  // Matching names are not enough, since another file may hold this place in the trash by now. A
  // record without a "trash" identity fails here.
  if (!HoldsRecordedFile(rec, "trash", file))
    return "its trash entry " + file + " is gone or is another file now";
  return {};
}

}  // namespace tspot::actions
