#pragma once
// JSON for byte strings that need not be UTF-8: the console report's JSON and the action
// journal's lines. Values are held as nlohmann::ordered_json (fields keep the order they were
// set in); their strings hold the file system's bytes as they are. Writing and reading map
// every byte that is not part of valid UTF-8 to the escape \udcXX, XX being the byte in hex
// (Python's "surrogateescape"), so the bytes are recovered exactly. Valid UTF-8 never encodes
// U+DC80..U+DCFF, so nothing is ambiguous. nlohmann's own dump and parse refuse such bytes and
// such escapes, hence the writer and the reader here.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tspot::platform {

// `bytes` as a quoted JSON string. Valid UTF-8 is copied as it is (quotes, backslashes, and
// control characters escaped: \n, \r, \t by name, the others as \u00XX); every other byte
// becomes \udcXX.
std::string JsonString(std::string_view bytes);

// How JsonWrite lays a value out. The default is the compact form of the journal.
struct JsonLayout {
  std::string_view comma = ",";  // between the members of an object or array
  std::string_view colon = ":";  // between a key and its value
  // -1: arrays on the line. Else each item of an array starts a line, indented by this many
  // spaces for the outermost array written and 2 more for each array around it; the closing
  // bracket follows the last item.
  int arrayIndent = -1;
};

// Appends `value` to `out`, its strings (keys too) written by JsonString.
void JsonWrite(std::string& out, const nlohmann::ordered_json& value,
               const JsonLayout& layout = {});

// Reads one JSON text (nothing but blanks after it). \udc80..\udcff escapes and bytes that are
// not part of valid UTF-8 come back as the bytes they stand for; nullopt when the text is not
// JSON (a lone surrogate other than those, for instance).
std::optional<nlohmann::ordered_json> JsonRead(std::string_view text);

}  // namespace tspot::platform
