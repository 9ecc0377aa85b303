// Reading where a shortcut file points. The parser trusts nothing in the input: every field is
// read through a bounds check, and every string must end inside the structure that holds it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/CaseFold.h"
#include "platform/FileSystem.h"
#include "platform/Shortcut.h"
#include "platform/Utf8.h"

namespace tspot::platform {

namespace {

constexpr uint32_t kHeaderSize = 0x4C;
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr size_t kFlagsOffset = 0x14;

// LinkFlags bits.
constexpr uint32_t kHasLinkTargetIdList = 0x1;
constexpr uint32_t kHasLinkInfo = 0x2;
constexpr uint32_t kHasName = 0x4;
constexpr uint32_t kHasRelativePath = 0x8;
constexpr uint32_t kIsUnicode = 0x80;
constexpr uint32_t kForceNoLinkInfo = 0x100;

// LinkInfo: the header without and with the two Unicode offsets, and its flag bit.
constexpr uint32_t kLinkInfoHeaderMin = 0x1C;
constexpr uint32_t kLinkInfoHeaderUnicode = 0x24;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;

[[nodiscard]] bool ReadU16(std::string_view b, size_t off, uint32_t& v) {
  if (off > b.size() || b.size() - off < 2) return false;
  auto p = reinterpret_cast<const unsigned char*>(b.data()) + off;
  v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
  return true;
}

[[nodiscard]] bool ReadU32(std::string_view b, size_t off, uint32_t& v) {
  if (off > b.size() || b.size() - off < 4) return false;
  auto p = reinterpret_cast<const unsigned char*>(b.data()) + off;
  v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
      static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  return true;
}

// UTF-16LE (an even number of bytes) to UTF-8; nullopt on an unpaired surrogate, which no
// UTF-8 path can name.
std::optional<std::string> Utf16LeToUtf8(std::string_view le) {
  return Utf16ToUtf8(le, ByteOrder::kLittleEndian, LoneSurrogate::kRefuse);
}

// A NUL-terminated code-page string at `off` that ends before `region` does; offsets inside
// the structure's own header (below `minOff`) are refused.
std::optional<std::string> AnsiZ(std::string_view region, uint32_t off, uint32_t minOff) {
  if (off < minOff || off >= region.size()) return std::nullopt;
  auto end = region.find('\0', off);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(region.substr(off, end - off));
}

// A NUL-terminated UTF-16LE string at `off`, decoded to UTF-8, under the same rules.
std::optional<std::string> Utf16Z(std::string_view region, uint32_t off, uint32_t minOff) {
  if (off < minOff || off >= region.size()) return std::nullopt;
  for (size_t i = off;; i += 2) {
    uint32_t u;
    if (!ReadU16(region, i, u)) return std::nullopt;
    if (u == 0) return Utf16LeToUtf8(region.substr(off, i - off));
  }
}

// The local base path plus common path suffix of a LinkInfo (`li` spans exactly LinkInfoSize
// bytes, at least the minimal header). nullopt when absent or damaged.
std::optional<std::string> LocalPath(std::string_view li) {
  uint32_t headerSize = 0, flags = 0, baseOff = 0, suffixOff = 0;
  if (!ReadU32(li, 4, headerSize) || !ReadU32(li, 8, flags) || !ReadU32(li, 16, baseOff) ||
      !ReadU32(li, 24, suffixOff))
    return std::nullopt;
  if (headerSize < kLinkInfoHeaderMin || headerSize > li.size()) return std::nullopt;
  if (!(flags & kVolumeIdAndLocalBasePath)) return std::nullopt;
  if (headerSize >= kLinkInfoHeaderUnicode) {
    uint32_t baseOffU = 0, suffixOffU = 0;
    if (!ReadU32(li, 28, baseOffU) || !ReadU32(li, 32, suffixOffU)) return std::nullopt;
    if (baseOffU != 0) {
      auto base = Utf16Z(li, baseOffU, headerSize);
      auto suffix = Utf16Z(li, suffixOffU, headerSize);
      if (!base || !suffix) return std::nullopt;
      return *base + *suffix;
    }
  }
  auto base = AnsiZ(li, baseOff, headerSize);
  auto suffix = AnsiZ(li, suffixOff, headerSize);
  if (!base || !suffix) return std::nullopt;
  return *base + *suffix;
}

// Reads one StringData entry at `pos` and moves `pos` past it; nullopt when it does not fit.
// Unicode text is decoded to UTF-8 (nullopt on a bad surrogate), code-page text kept as bytes.
std::optional<std::string> CountedString(std::string_view b, size_t& pos, bool unicode) {
  uint32_t count;
  if (!ReadU16(b, pos, count)) return std::nullopt;
  size_t len = unicode ? size_t{count} * 2 : count;
  if (b.size() - (pos + 2) < len) return std::nullopt;
  std::string_view raw = b.substr(pos + 2, len);
  pos += 2 + len;
  if (!unicode) return std::string(raw);
  return Utf16LeToUtf8(raw);
}

}  // namespace

std::string ParseShortcutTarget(std::string_view b, std::string_view lnkFolder) {
  uint32_t headerSize = 0, flags = 0;
  if (!ReadU32(b, 0, headerSize) || headerSize != kHeaderSize || b.size() < kHeaderSize) return {};
  if (std::memcmp(b.data() + 4, kLinkClsid, sizeof kLinkClsid) != 0) return {};
  if (!ReadU32(b, kFlagsOffset, flags)) return {};
  size_t pos = kHeaderSize;

  if (flags & kHasLinkTargetIdList) {
    uint32_t idListSize;
    if (!ReadU16(b, pos, idListSize) || b.size() - (pos + 2) < idListSize) return {};
    pos += 2 + idListSize;
  }

  if (flags & kHasLinkInfo) {
    uint32_t linkInfoSize;
    if (!ReadU32(b, pos, linkInfoSize) || linkInfoSize < kLinkInfoHeaderMin ||
        b.size() - pos < linkInfoSize)
      return {};
    if (!(flags & kForceNoLinkInfo)) {
      auto local = LocalPath(b.substr(pos, linkInfoSize));
      if (local && !local->empty() && (*local)[0] == '/') return *local;
    }
    pos += linkInfoSize;
  }

  if (!(flags & kHasRelativePath)) return {};
  bool unicode = flags & kIsUnicode;
  if (flags & kHasName) {
    size_t skip = pos;
    if (!CountedString(b, skip, unicode)) return {};
    pos = skip;
  }
  auto rel = CountedString(b, pos, unicode);
  if (!rel) return {};
  if (auto nul = rel->find('\0'); nul != std::string::npos) rel->resize(nul);
  if (rel->empty() || lnkFolder.empty() || lnkFolder[0] != '/') return {};
  for (char& c : *rel)
    if (c == '\\') c = '/';
  std::string joined(lnkFolder);
  joined += '/';
  joined += *rel;
  return LexicallyNormal(joined);
}

std::string ShortcutTarget(const std::string& lnkPath) {
  if (lnkPath.empty()) return {};
  // O_NONBLOCK: a FIFO named *.lnk must not stall the scan; it is refused below anyway.
  int fd = ::open(lnkPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  std::string bytes;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<uint64_t>(st.st_size) <= kMaxShortcutBytes;
  if (ok) {
    // Room for one byte more than stat saw, so a file that grew meanwhile is noticed; then
    // up to one byte past the cap, so that a file grown past it is refused.
    bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
      if (got == bytes.size()) {
        if (bytes.size() > kMaxShortcutBytes) break;
        bytes.resize(kMaxShortcutBytes + 1);
      }
      ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    if (got > kMaxShortcutBytes) ok = false;
  }
  ::close(fd);
  if (!ok) return {};
  std::string folder(DirPart(AbsoluteLexical(lnkPath)));
  return ParseShortcutTarget(bytes, folder);
}

}  // namespace tspot::platform
