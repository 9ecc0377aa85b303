#include "platform/Xattrs.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace tspot::platform {

namespace {

// Reads a list or a value whose size may change between the size query and the read: retried
// while the kernel says the buffer is too small.
template <typename Call>
int ReadGrowing(std::vector<char>& buf, Call call) {
  for (;;) {
    ssize_t need = call(nullptr, 0);
    if (need < 0) return errno;
    buf.resize(static_cast<size_t>(need));
    if (need == 0) return 0;
    ssize_t got = call(buf.data(), buf.size());
    if (got >= 0) {
      buf.resize(static_cast<size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
}

bool Privileged(std::string_view name) {
  return name.starts_with("trusted.") || name.starts_with("security.");
}

}  // namespace

int CopyXattrs(int from, int to) {
  std::vector<char> names;
  if (int err = ReadGrowing(names, [&](char* b, size_t n) { return ::flistxattr(from, b, n); }))
    return err == ENOTSUP ? 0 : err;
  std::vector<char> value;
  for (size_t at = 0; at < names.size();) {
    const char* name = names.data() + at;
    const size_t len = ::strnlen(name, names.size() - at);
    at += len + 1;
    if (len == 0) continue;
    if (int err =
            ReadGrowing(value, [&](char* b, size_t n) { return ::fgetxattr(from, name, b, n); })) {
      if (err == ENODATA) continue;  // removed since the list was read
      return err;
    }
    if (::fsetxattr(to, name, value.data(), value.size(), 0) == 0) continue;
    const int err = errno;
    if (Privileged(name) && (err == EPERM || err == EACCES || err == ENOTSUP)) continue;
    return err;
  }
  return 0;
}

}  // namespace tspot::platform
