/*
 * Saves a file's mode, owner, times and extended attributes, and gives them back later. ReadMeta
 * takes them from disk, PutMeta writes them as prefixed fields of a journal line, MetaIn rebuilds
 * them from such a line, and ApplyMeta puts them on a file whose identity it has checked. The flag
 * xattrsMissing travels the whole way: it tells attributes that could not be read from a file that
 * has none, and makes ApplyMeta leave the attributes as they are.
 */
#include "actions/FileMeta.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/UniqueFd.h"

namespace tspot::actions {

namespace {

// Two lower-case digits for each byte, so that a name or value holding ',', '=' or NUL cannot
// clash with the separators of the journal text.
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Unsigned, so that bytes from 0x80 up shift to an index of 0 to 15: 0xc3 gives 12 and 3, "c3".
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// The inverse of Hex, and as strict: an odd length or an upper-case digit is refused. On false,
// out may hold the bytes decoded so far.
bool Unhex(std::string_view text, std::string& out) {
  if (text.size() % 2 != 0) return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi << 4 | lo);
  }
  return true;
}

// The names of the attributes of `path` (not followed), NUL-separated as the kernel gives
// them; false when they cannot be listed.
bool ListNames(const std::string& path, std::string& names) {
  // Size and names come from two calls, between which the list can grow; four tries keep a busy
  // file from holding the loop forever.
  for (int tries = 0; tries < 4; ++tries) {
    const ssize_t n = ::llistxattr(path.c_str(), nullptr, 0);
    if (n < 0) return errno == ENOTSUP;  // a volume without attributes: there are none
    names.resize(static_cast<size_t>(n));
    // With a size of 0 the call would report the length again instead of filling the buffer, so an
    // empty list skips it.
    const ssize_t got = n == 0 ? 0 : ::llistxattr(path.c_str(), names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: the list grew meanwhile; ask again
  }
  return false;
}

bool ReadXattrs(const std::string& path, FileMeta& meta) {
  std::string names;
  if (!ListNames(path, names)) return false;
  size_t total = 0;
  for (size_t start = 0; start < names.size();) {
    const size_t end = names.find('\0', start);
    const std::string name = names.substr(start, end - start);
    start = end == std::string::npos ? names.size() : end + 1;
    if (name.empty()) continue;
    const ssize_t n = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (n < 0) {
      if (errno == ENODATA) continue;  // removed since it was listed
      return false;
    }
    std::string value(static_cast<size_t>(n), '\0');
    const ssize_t got =
        n == 0 ? 0 : ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    // A value that grew or went since its size was asked fails the whole read, so that an
    // incomplete set is not taken for the full one.
    if (got < 0) return false;
    value.resize(static_cast<size_t>(got));
    total += name.size() + value.size();
    // Names and values count together; going over the limit is a failure, not a cut.
    if (total > kMaxXattrBytes) return false;
    meta.xattrs.emplace_back(name, std::move(value));
  }
  return true;
}

}  // namespace

// Describes the name itself, not what a link leads to. Nothing is returned only when lstat fails;
// unreadable attributes still give a result.
std::optional<FileMeta> ReadMeta(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  FileMeta meta;
  meta.mode = st.st_mode;
  meta.uid = st.st_uid;
  meta.gid = st.st_gid;
  meta.atime = static_cast<int64_t>(st.st_atim.tv_sec) * 1000000000 + st.st_atim.tv_nsec;
  meta.mtime = platform::MTimeNs(st);
  if (!ReadXattrs(path, meta)) {
    // ApplyMeta removes attributes that are not in the list, so a partial list would cost the file
    // the rest; it is dropped and flagged instead.
    meta.xattrs.clear();
    meta.xattrsMissing = true;
  }
  return meta;
}

void PutMeta(JournalLine& rec, const std::string& prefix, const FileMeta& meta) {
  rec.SetInt(prefix + "Mode", static_cast<int64_t>(meta.mode));
  rec.SetInt(prefix + "Uid", static_cast<int64_t>(meta.uid));
  rec.SetInt(prefix + "Gid", static_cast<int64_t>(meta.gid));
  rec.SetInt(prefix + "ATime", meta.atime);
  rec.SetInt(prefix + "MTime", meta.mtime);
  if (meta.xattrsMissing) {
    rec.SetBool(prefix + "XattrsMissing", true);
    return;
  }
  std::string text;
  // An attribute "user.a" with value "1" becomes "757365722e61=31". With no attributes the text is
  // empty but is still set, unlike the flagged case above.
  for (const auto& [name, value] : meta.xattrs) {
    if (!text.empty()) text += ',';
    text += Hex(name) + "=" + Hex(value);
  }
  rec.Set(prefix + "Xattrs", text);
}

// Gives nothing when mode, user or group is absent or an attribute is malformed, rather than
// metadata that is only partly right.
std::optional<FileMeta> MetaIn(const JournalLine& rec, const std::string& prefix) {
  if (!rec.Has(prefix + "Mode") || !rec.Has(prefix + "Uid") || !rec.Has(prefix + "Gid"))
    return std::nullopt;
  FileMeta meta;
  meta.mode = static_cast<mode_t>(rec.Int(prefix + "Mode"));
  meta.uid = static_cast<uid_t>(rec.Int(prefix + "Uid"));
  meta.gid = static_cast<gid_t>(rec.Int(prefix + "Gid"));
  meta.atime = rec.Int(prefix + "ATime");
  meta.mtime = rec.Int(prefix + "MTime");
  // A line without the attribute field counts as unread, not as a file without attributes.
  meta.xattrsMissing = rec.Bool(prefix + "XattrsMissing") || !rec.Has(prefix + "Xattrs");
  const std::string text = rec.Str(prefix + "Xattrs");
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view item(text.data() + start, end - start);
    start = end + 1;
    // The first '=' is the separator, as hex text has none. A value may be empty; a name may not,
    // nor may it hold a NUL, which would cut it short in the system calls.
    const size_t eq = item.find('=');
    std::string name, value;
    if (eq == std::string_view::npos || !Unhex(item.substr(0, eq), name) ||
        !Unhex(item.substr(eq + 1), value) || name.empty() || name.find('\0') != std::string::npos)
      return std::nullopt;
    meta.xattrs.emplace_back(std::move(name), std::move(value));
  }
  return meta;
}

// Goes on after a failed step to give back as much as it can; the result, and the text in what,
// are those of the first failure, or 0.
int ApplyMeta(const std::string& path, const platform::FileId& expect, const FileMeta& meta,
              bool times, std::string* what) {
  int first = 0;
  auto fail = [&](int err, const std::string& text) {
    if (first == 0) {
      first = err;
      if (what) *what = text + ": " + std::strerror(err);
    }
  };
  // A symbolic link as the last part makes the open fail, and O_NONBLOCK keeps a FIFO from
  // blocking it before the type is checked.
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    fail(errno, "cannot open it");
    return first;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
    fail(errno, "cannot look at it");
    return first;
  }
  // Checked on the open descriptor, which the later calls also use, so renaming or replacing the
  // path from here on cannot turn the changes to another file.
  if (!(platform::IdOf(st) == expect) || !S_ISREG(st.st_mode)) {
    fail(EEXIST, "it is another file now");
    return first;
  }
  // The owner first: a change of owner clears the set-user and set-group bits, which the mode
  // then puts back.
  if ((st.st_uid != meta.uid || st.st_gid != meta.gid) &&
      ::fchown(fd.get(), meta.uid, meta.gid) != 0)
    fail(errno, "its owner and group could not be given back");
  // The saved mode is the whole st_mode; the mask drops the file type and keeps the permission,
  // set-id and sticky bits.
  if (::fchmod(fd.get(), meta.mode & 07777) != 0) fail(errno, "its mode could not be given back");
  if (!meta.xattrsMissing) {
    // The copy took the other file's attributes: those the file did not have go.
    std::string names(65536, '\0');
    const ssize_t n = ::flistxattr(fd.get(), names.data(), names.size());
    if (n < 0 && errno != ENOTSUP) fail(errno, "its attributes could not be listed");
    for (size_t start = 0; n > 0 && start < static_cast<size_t>(n);) {
      const size_t end = names.find('\0', start);
      const std::string name = names.substr(start, end - start);
      start = end + 1;
      bool keep = false;
      for (const auto& [k, v] : meta.xattrs) keep = keep || k == name;
      // ENODATA means that the attribute went after the listing, which is the state wanted.
      if (!name.empty() && !keep && ::fremovexattr(fd.get(), name.c_str()) != 0 && errno != ENODATA)
        fail(errno, "its attribute " + name + " could not be removed");
    }
    for (const auto& [name, value] : meta.xattrs)
      if (::fsetxattr(fd.get(), name.c_str(), value.data(), value.size(), 0) != 0)
        fail(errno, "its attribute " + name + " could not be given back");
  }
  if (times) {
    // Splits the nanosecond count that ReadMeta joined: 2000000005 becomes 2 s and 5 ns.
    const struct timespec ts[2] = {{meta.atime / 1000000000, meta.atime % 1000000000},
                                   {meta.mtime / 1000000000, meta.mtime % 1000000000}};
    if (::futimens(fd.get(), ts) != 0) fail(errno, "its times could not be given back");
  }
  return first;
}

}  // namespace tspot::actions
