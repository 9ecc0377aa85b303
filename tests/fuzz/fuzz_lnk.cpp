// Shortcut parser under arbitrary bytes: no crash or over-read, an answer that is empty or an
// absolute path, and a shortcut written for a target made from the input reads back exactly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Shortcut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string target = tspot::platform::ParseShortcutTarget(bytes, "/base/folder");
  if (!target.empty() && target[0] != '/') __builtin_trap();

  if (size < 4096 && bytes.find('\0') == std::string_view::npos) {
    std::string made = "/" + std::string(bytes);
    std::string lnk;
    if (tspot::platform::BuildShortcut(made, "/base/folder", lnk) != 0) __builtin_trap();
    if (tspot::platform::ParseShortcutTarget(lnk, "/elsewhere") != made) __builtin_trap();
  }
  return 0;
}
