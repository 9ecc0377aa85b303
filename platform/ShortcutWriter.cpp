// Writing shortcut files: the smallest valid shell link that names its target, both as an
// absolute local path (what the reader uses) and as a path relative to the shortcut.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Gcc12StringWarning.h"
#include "platform/Shortcut.h"
#include "platform/Utf8.h"

namespace tspot::platform {

namespace {

constexpr size_t kMaxTargetBytes = 32 * 1024;
constexpr size_t kMaxCountedUnits = 0xFFFF;  // a StringData count is 16 bits

constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint32_t kHasLinkInfo = 0x2;
constexpr uint32_t kHasRelativePath = 0x8;
constexpr uint32_t kIsUnicode = 0x80;
constexpr uint32_t kShowNormal = 1;

void PutU16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}

void PutU32(std::string& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

void SetU32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    auto pos = path.find('/');
    auto part = path.substr(0, pos);
    if (!part.empty()) parts.push_back(part);
    if (pos == std::string_view::npos) break;
    path.remove_prefix(pos + 1);
  }
  return parts;
}

// Path from the folder to the target in the Windows form (".\a\b", "..\..\c", "."); nullopt
// when the folder is not absolute or a name of the target would itself hold a "\", which the
// reader would take for a separator.
std::optional<std::string> RelativePath(std::string_view folder, const std::string& target) {
  if (folder.empty() || folder[0] != '/') return std::nullopt;
  std::string from = LexicallyNormal(std::string(folder));
  std::string to = LexicallyNormal(target);
  auto f = Components(from);
  auto t = Components(to);
  size_t common = 0;
  while (common < f.size() && common < t.size() && f[common] == t[common]) ++common;
  std::string rel;
  for (size_t i = common; i < f.size(); ++i) rel += rel.empty() ? ".." : "\\..";
  TSPOT_GCC12_STRING_WARNING_OFF  // see platform/Gcc12StringWarning.h
  if (rel.empty()) rel = ".";
  TSPOT_GCC12_STRING_WARNING_ON
  for (size_t i = common; i < t.size(); ++i) {
    if (t[i].find('\\') != std::string_view::npos) return std::nullopt;
    rel += '\\';
    rel += t[i];
  }
  return rel;
}

// LinkInfo with a minimal VolumeID (unknown drive type, no serial, empty label), the target as
// local base path and an empty common path suffix, each in code-page form and, when `wide` is
// given, in Unicode form too.
std::string LinkInfo(const std::string& target, const std::optional<std::string>& wide) {
  const uint32_t headerSize = wide ? 0x24 : 0x1C;
  std::string li(headerSize, '\0');
  SetU32(li, 4, headerSize);
  SetU32(li, 8, 0x1);  // VolumeIDAndLocalBasePath
  SetU32(li, 12, static_cast<uint32_t>(li.size()));
  PutU32(li, 0x11);  // VolumeIDSize: the four fields and the label's NUL
  PutU32(li, 0);     // DRIVE_UNKNOWN
  PutU32(li, 0);     // DriveSerialNumber
  PutU32(li, 0x10);  // VolumeLabelOffset: the empty label right after
  li += '\0';
  SetU32(li, 16, static_cast<uint32_t>(li.size()));
  li += target;
  li += '\0';
  SetU32(li, 24, static_cast<uint32_t>(li.size()));
  li += '\0';
  if (wide) {
    if (li.size() % 2) li += '\0';  // UTF-16 on an even offset
    SetU32(li, 28, static_cast<uint32_t>(li.size()));
    li += *wide;
    li.append(2, '\0');
    SetU32(li, 32, static_cast<uint32_t>(li.size()));
    li.append(2, '\0');
  }
  SetU32(li, 0, static_cast<uint32_t>(li.size()));
  return li;
}

}  // namespace

int BuildShortcut(const std::string& target, std::string_view lnkFolder, std::string& out) {
  out.clear();
  if (target.empty() || target[0] != '/' || target.find('\0') != std::string::npos) return EINVAL;
  if (target.size() > kMaxTargetBytes) return ENAMETOOLONG;

  std::optional<std::string> wideRel;
  if (auto rel = RelativePath(lnkFolder, target)) wideRel = Utf8ToUtf16Le(*rel);
  if (wideRel && wideRel->size() / 2 > kMaxCountedUnits) wideRel.reset();

  uint32_t flags = kHasLinkInfo | kIsUnicode | (wideRel ? kHasRelativePath : 0);
  out.assign(0x4C, '\0');
  SetU32(out, 0, 0x4C);
  for (size_t i = 0; i < sizeof kLinkClsid; ++i) out[4 + i] = static_cast<char>(kLinkClsid[i]);
  SetU32(out, 0x14, flags);
  SetU32(out, 0x3C, kShowNormal);
  // File attributes, times, size, icon index and hot key stay zero: unknown, none.
  out += LinkInfo(target, Utf8ToUtf16Le(target));
  if (wideRel) {
    PutU16(out, static_cast<uint32_t>(wideRel->size() / 2));
    out += *wideRel;
  }
  PutU32(out, 0);  // the extra-data section's terminal block
  return 0;
}

int CreateShortcut(const std::string& target, const std::string& lnkPath) {
  if (lnkPath.empty()) return ENOENT;
  std::string bytes;
  std::string folder(DirPart(AbsoluteLexical(lnkPath)));
  if (int err = BuildShortcut(target, folder, bytes)) return err;

  // O_EXCL also refuses a symbolic link in the name's place, dangling or not.
  int fd = ::open(lnkPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return errno;
  int err = 0;
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // A failed close can report a deferred write error (network file systems); EINTR leaves the
  // descriptor closed on Linux and says nothing about the data.
  if (::close(fd) != 0 && errno != EINTR && err == 0) err = errno;
  // The name was created by this call (O_EXCL), so removing it loses nothing of the user's.
  if (err != 0) ::unlink(lnkPath.c_str());
  return err;
}

}  // namespace tspot::platform
