#include "platform/JsonText.h"

#include <cstdio>

#include "platform/Utf8.h"

namespace tspot::platform {

namespace {

// JsonRead hands nlohmann a text in which each byte that stands for itself (a \udcXX escape,
// or a byte that is not UTF-8) is spelled as U+0000 followed by U+00XX (XX >= 0x80, the byte),
// and each U+0000 of the text as two. No other way leads to U+0000 in a parsed string, so
// Unmark reads the strings back exactly.
constexpr char kMark = '\0';

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of the \uXXXX escape at s[i], or -1 when there is none.
long EscapeAt(std::string_view s, size_t i) {
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
  long v = 0;
  for (size_t k = i + 2; k < i + 6; ++k) {
    const int d = HexDigit(s[k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

void AppendMarkedByte(std::string& out, unsigned char byte) {
  char esc[16];
  std::snprintf(esc, sizeof esc, "\\u0000\\u00%02x", byte);
  out += esc;
}

std::string Mark(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 16);
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '\\') {
      const long v = EscapeAt(s, i);
      if (v >= 0xDC80 && v <= 0xDCFF) {
        AppendMarkedByte(out, static_cast<unsigned char>(v - 0xDC00));
      } else if (v == 0) {
        out += "\\u0000\\u0000";
      } else if (v >= 0xD800 && v < 0xDC00 && EscapeAt(s, i + 6) >= 0) {
        // A high surrogate keeps the escape after it: a pair stays a pair (and an escape that
        // cannot end it is refused by the parser as it stands).
        out.append(s.substr(i, 12));
        i += 12;
        continue;
      } else if (v >= 0) {
        out.append(s.substr(i, 6));
      } else {
        // Any other escape is two characters; outside a string a backslash is refused anyway.
        out.append(s.substr(i, 2));
        i += 2;
        continue;
      }
      i += 6;
      continue;
    }
    char32_t cp;
    const size_t len = DecodeUtf8(s, i, cp);
    if (len == 0) {
      AppendMarkedByte(out, static_cast<unsigned char>(s[i]));
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string Unmark(const std::string& s) {
  if (s.find(kMark) == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != kMark) {
      out += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == kMark) {
      out += kMark;
      ++i;
    } else {
      // U+0080..U+00FF: two bytes, 0xC2 or 0xC3 and the low six bits.
      char32_t cp;
      const size_t len = i + 1 < s.size() ? DecodeUtf8(s, i + 1, cp) : 0;
      if (len == 0) return s;  // cannot happen: the mark is always followed by one of these
      out += static_cast<char>(cp);
      i += len;
    }
  }
  return out;
}

void UnmarkAll(nlohmann::ordered_json& v) {
  if (v.is_string()) {
    v = Unmark(v.get_ref<const std::string&>());
  } else if (v.is_array()) {
    for (auto& item : v) UnmarkAll(item);
  } else if (v.is_object()) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (auto& [key, item] : v.items()) {
      UnmarkAll(item);
      object[Unmark(key)] = std::move(item);
    }
    v = std::move(object);
  }
}

void Write(std::string& out, const nlohmann::ordered_json& v, const JsonLayout& layout,
           int arrays) {
  if (v.is_string()) {
    out += JsonString(v.get_ref<const std::string&>());
  } else if (v.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, item] : v.items()) {
      if (!first) out += layout.comma;
      first = false;
      out += JsonString(key);
      out += layout.colon;
      Write(out, item, layout, arrays);
    }
    out += '}';
  } else if (v.is_array()) {
    out += '[';
    for (size_t k = 0; k < v.size(); ++k) {
      if (layout.arrayIndent >= 0) {
        if (k > 0) out += ',';
        out += '\n';
        out.append(static_cast<size_t>(layout.arrayIndent + 2 * arrays), ' ');
      } else if (k > 0) {
        out += layout.comma;
      }
      Write(out, v[k], layout, arrays + 1);
    }
    out += ']';
  } else {
    out += v.dump();  // numbers, true, false, null
  }
}

}  // namespace

std::string JsonString(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  char esc[8];
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    const size_t len = DecodeUtf8(s, i, cp);
    if (len == 0) {
      std::snprintf(esc, sizeof esc, "\\udc%02x", static_cast<unsigned char>(s[i]));
      out += esc;
      ++i;
      continue;
    }
    if (len == 1) {
      const char c = s[i];
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned char>(c));
            out += esc;
          } else {
            out += c;
          }
      }
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  out += '"';
  return out;
}

void JsonWrite(std::string& out, const nlohmann::ordered_json& value, const JsonLayout& layout) {
  Write(out, value, layout, 0);
}

std::optional<nlohmann::ordered_json> JsonRead(std::string_view text) {
  const std::string marked = Mark(text);
  auto value = nlohmann::ordered_json::parse(marked, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  UnmarkAll(value);
  return value;
}

}  // namespace tspot::platform
