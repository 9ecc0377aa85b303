/*
 * Checks which path DefaultSettingsPath picks for a given program folder and how it prepares the
 * configuration folder. Each case builds its own tree with bin and home, points XDG_CONFIG_HOME
 * and HOME into it, and then writes through IniFile to show that the returned path can be used at
 * once.
 */
#include "settings/SettingsLocation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "settings/IniFile.h"
#include "tests/support/TempDir.h"

namespace tspot::settings {
namespace {

using test::ReadFile;
using test::TempDir;

// Sets or unsets an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
    // Copied into a string, because setenv below may invalidate the pointer from getenv. An empty
    // old_ means the variable was unset, and the destructor then unsets it again instead of
    // leaving it set to "".
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  // Not copied: the name must outlive the object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

bool IsDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class Beside { Nothing, File, Folder };

struct LocationCase {
  const char* name;
  Beside beside;
  // No value unsets the variable, while "" sets it to an empty string.
  std::optional<std::string> xdg;  // relative to the temp folder when it does not start "/"
  std::string expected;            // relative to the temp folder
};

TEST(SettingsLocation, FileBesideTheProgramElseTheConfigFolder) {
  const std::vector<LocationCase> cases = {
      {"file beside the program wins", Beside::File, "/xdg", "bin/tspot.ini"},
      {"XDG_CONFIG_HOME", Beside::Nothing, "/xdg", "xdg/Orlivane/tspot.ini"},
      {"XDG_CONFIG_HOME with a trailing slash", Beside::Nothing, "/xdg/", "xdg/Orlivane/tspot.ini"},
      {"a folder named tspot.ini does not count", Beside::Folder, "/xdg", "xdg/Orlivane/tspot.ini"},
      {"XDG_CONFIG_HOME empty", Beside::Nothing, "", "home/.config/Orlivane/tspot.ini"},
      {"XDG_CONFIG_HOME unset", Beside::Nothing, std::nullopt, "home/.config/Orlivane/tspot.ini"},
      {"XDG_CONFIG_HOME relative", Beside::Nothing, "xdg", "home/.config/Orlivane/tspot.ini"},
  };
  for (const LocationCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string bin = dir.mkdir("bin");
    if (c.beside == Beside::File) dir.write("bin/tspot.ini", "[Options]\n");
    if (c.beside == Beside::Folder) dir.mkdir("bin/tspot.ini");
    std::optional<std::string> xdg = c.xdg;
    // "/xdg" becomes a folder inside the temp folder; "xdg" and "" are passed on unchanged, to be
    // turned down.
    if (xdg && xdg->starts_with("/")) xdg = dir.path() + *xdg;
    // Both are declared after dir, so the environment is restored before the folder goes.
    EnvVar setXdg("XDG_CONFIG_HOME", xdg);
    EnvVar setHome("HOME", dir.mkdir("home"));

    std::string path = DefaultSettingsPath(bin);
    EXPECT_EQ(path, dir / c.expected);
    const bool besideWins = c.beside == Beside::File;
    // The folder Orlivane is made exactly when the file beside the program is missing.
    EXPECT_EQ(IsDir(dir / "xdg/Orlivane") || IsDir(dir / "home/.config/Orlivane"), !besideWins);
    if (!besideWins) {
      struct stat st;
      // Cuts the path before its last slash, which leaves the Orlivane folder; only its owner may
      // have access.
      ASSERT_EQ(::stat(std::string(path, 0, path.rfind('/')).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    {
      IniFile ini(path);
      EXPECT_TRUE(ini.WriteString("Options", "x", "1"));
      EXPECT_TRUE(ini.Save());
    }
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF[Options]\r\nx=1\r\n");
  }
}

}  // namespace
}  // namespace tspot::settings
