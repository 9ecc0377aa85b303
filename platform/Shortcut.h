#pragma once
// Shortcut files (".lnk", the Shell Link Binary File Format): where one points, and writing
// new ones. Only the parts that locate the target are read: the LinkInfo's local base path and
// the relative path of the string data; everything else in the file is skipped.

#include <cstddef>
#include <string>
#include <string_view>

namespace tspot::platform {

// Shortcut files larger than this are not read (real ones are a few KiB).
inline constexpr size_t kMaxShortcutBytes = size_t{1} << 20;

// Target of the shortcut file at `lnkPath`, or empty when it cannot be read (missing, not a
// regular file, larger than kMaxShortcutBytes) or does not give a target. See
// ParseShortcutTarget for the rule.
std::string ShortcutTarget(const std::string& lnkPath);

// Target of a shortcut from the file's bytes. `lnkFolder` is the absolute folder holding the
// shortcut (with or without a trailing "/").
//  1. The LinkInfo's local base path followed by its common path suffix (the Unicode pair when
//     the LinkInfo has one, else the code-page pair taken as bytes), when it begins with "/".
//  2. Else the RELATIVE_PATH string, cut at an embedded NUL, with "\" read as "/", joined to
//     `lnkFolder` and folded lexically ("." and ".." resolved without looking at the disk).
//  3. Else empty.
// Every size and offset is checked against the input: truncated or hostile bytes give empty
// (or, when only the LinkInfo is damaged, the relative-path answer), never an over-read.
// UTF-16 text with an unpaired surrogate is refused (that string counts as absent).
std::string ParseShortcutTarget(std::string_view bytes, std::string_view lnkFolder);

// Bytes of a shortcut to the absolute path `target` that is to be stored in `lnkFolder`.
// Layout: header (flags HasLinkInfo | IsUnicode, plus HasRelativePath when written), a LinkInfo
// whose local base path is `target`'s exact bytes (LocalBasePathUnicode added only when they
// are valid UTF-8), the relative path, and the empty extra-data terminator.
// The relative path goes from `lnkFolder` to `target` with "\" separators and a leading ".\"
// when it does not climb, as Windows writes it, so the shortcut also resolves from a Windows
// machine that sees the same share. Since the reader prefers the absolute local base path, the
// relative path is only a fallback; it is left out when it could not read back to `target`
// (a name holding "\", bytes that are not UTF-8, a relative `lnkFolder`, or too long).
// Returns 0, EINVAL (target empty, not absolute, or holding a NUL) or ENAMETOOLONG (target
// longer than 32 KiB).
int BuildShortcut(const std::string& target, std::string_view lnkFolder, std::string& out);

// Writes a new shortcut file at `lnkPath` pointing to `target` (an absolute path). The file is
// created exclusively (mode 0666 less the umask): an existing name, even a dangling symbolic
// link, is never replaced and gives EEXIST. A failed write removes the file it had created.
// Returns 0 on success or the errno value of the failure.
int CreateShortcut(const std::string& target, const std::string& lnkPath);

}  // namespace tspot::platform
