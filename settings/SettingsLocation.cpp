#include "settings/SettingsLocation.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/FileSystem.h"

namespace tspot::settings {

namespace {

constexpr const char* kFileName = "tspot.ini";
constexpr const char* kFolderName = "Orlivane";

// mkdir -p with mode 0700 for every folder it creates.
void MakeFolders(const std::string& path) {
  if (path.empty() || ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return;
  if (errno != ENOENT) return;
  auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  MakeFolders(path.substr(0, slash));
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

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string ConfigHome() {
  // Relative values are invalid by the XDG rules: they would tie the file to the working folder.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    return WithoutTrailingSlashes(xdg);
  std::string home = WithoutTrailingSlashes(HomeDir());
  if (home.empty()) return {};
  return home + (home == "/" ? ".config" : "/.config");
}

std::string DefaultSettingsPath(const std::string& exeDir) {
  if (!exeDir.empty()) {
    std::string beside = WithoutTrailingSlashes(exeDir);
    beside += beside == "/" ? kFileName : std::string("/") + kFileName;
    if (platform::FileExists(beside)) return beside;
  }
  std::string config = ConfigHome();
  if (config.empty()) return {};
  std::string folder = (config == "/" ? config : config + "/") + kFolderName;
  MakeFolders(folder);
  return folder + "/" + kFileName;
}

}  // namespace tspot::settings
