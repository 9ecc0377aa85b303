// Loads arbitrary bytes as a settings file. Checks that loading never faults, that what the
// store would save loads back to the same store, and that integer reading agrees with a plain
// decimal reference.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "settings/IniFile.h"
#include "settings/StrToInt.h"

namespace {

using tspot::settings::IniFile;

// One in-memory file reused by every run; the store opens it through /proc like any path.
class MemFile {
 public:
  MemFile() : fd_(::memfd_create("fuzz_ini", MFD_CLOEXEC)) {
    if (fd_ < 0) std::abort();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  const std::string& Fill(std::string_view bytes) {
    if (::ftruncate(fd_, 0) != 0) std::abort();
    if (!bytes.empty() &&
        ::pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
      std::abort();
    return path_;
  }

 private:
  int fd_;
  std::string path_;
};

// Decimal reference for texts of the form [ ]*[+-]?[0-9]+ ; other texts are not checked.
void CheckDecimal(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return;
  size_t digits = i + (text[i] == '+' || text[i] == '-');
  if (digits == text.size() || text.find_first_not_of("0123456789", digits) != std::string::npos)
    return;
  auto got = tspot::settings::StrToInt(text);
  size_t first = text.find_first_not_of('0', digits);
  bool fits = first == std::string::npos || text.size() - first <= 10;
  long long value = 0;
  if (fits) value = std::strtoll(text.c_str() + i, nullptr, 10);
  fits = fits && value >= INT32_MIN && value <= INT32_MAX;
  if (fits != got.has_value() || (fits && *got != value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemFile file;
  std::string once;
  std::vector<std::string> keys;
  {
    IniFile ini(file.Fill(std::string_view(reinterpret_cast<const char*>(data), size)));
    once = ini.Serialize();
    // Read every key of the first sections as a number and a string.
    for (const char* section : {"Options", "Directories", "Patterns"}) {
      if (!ini.ReadSection(section, keys)) continue;
      for (const std::string& key : keys) {
        std::string value = ini.ReadString(section, key, "");
        ini.ReadInteger(section, key, 0);
        ini.ReadBool(section, key, true);
        CheckDecimal(value);
      }
    }
    if (ini.Modified()) std::abort();
  }
  IniFile again(file.Fill(once));
  if (again.Serialize() != once) std::abort();
  return 0;
}
