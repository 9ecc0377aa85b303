#include "platform/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace tspot::platform {

namespace {

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

void MakePrivateFolders(const std::string& path) {
  if (path.empty() || ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return;
  if (errno != ENOENT) return;
  auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  MakePrivateFolders(path.substr(0, slash));
  ::mkdir(path.c_str(), 0700);
}

std::string HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw;
  struct passwd* result = nullptr;
  while (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == ERANGE)
    buf.resize(buf.size() * 2);
  return result && result->pw_dir ? result->pw_dir : "";
}

namespace {

// $<variable> when it holds an absolute path, else the home folder joined with `fallback`.
std::string XdgFolder(const char* variable, const char* fallback) {
  // Relative values are invalid by the XDG rules: they would tie the file to the working folder.
  if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/')
    return WithoutTrailingSlashes(xdg);
  std::string home = WithoutTrailingSlashes(HomeDir());
  if (home.empty()) return {};
  return home + (home == "/" ? "" : "/") + fallback;
}

}  // namespace

std::string ConfigHome() {
  return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string CacheHome() {
  return XdgFolder("XDG_CACHE_HOME", ".cache");
}

}  // namespace tspot::platform
