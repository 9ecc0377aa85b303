// The journal's line reader under arbitrary bytes: no crash or over-read, and a line it accepts
// is written back as text it reads to the same record (every byte of every string kept).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "actions/JournalLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto rec = tspot::actions::JournalLine::Parse(bytes);
  if (!rec) return 0;
  const std::string text = rec->Text();
  if (text.find('\n') != std::string::npos) __builtin_trap();
  const auto again = tspot::actions::JournalLine::Parse(text);
  if (!again || again->Text() != text) __builtin_trap();
  return 0;
}
