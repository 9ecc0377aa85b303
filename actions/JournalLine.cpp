#include "actions/JournalLine.h"

#include <cstdio>

#include "platform/JsonText.h"
#include "platform/Utf8.h"

namespace tspot::actions {

namespace {

void Quote(std::string& out, std::string_view s) {
  out += platform::JsonString(s);
}

// A reader over one line; every method returns false on text it does not accept.
struct Reader {
  std::string_view s;
  size_t i = 0;

  void Blanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
  }
  bool Eat(char c) {
    Blanks();
    if (i >= s.size() || s[i] != c) return false;
    ++i;
    return true;
  }
  bool Hex4(char32_t& v) {
    if (i + 4 > s.size()) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s[i++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<char32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<char32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<char32_t>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }
  bool String(std::string& out) {
    if (!Eat('"')) return false;
    while (i < s.size()) {
      const char c = s[i++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i >= s.size()) return false;
      const char e = s[i++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          char32_t v;
          if (!Hex4(v)) return false;
          if (v >= 0xDC80 && v <= 0xDCFF) {
            out += static_cast<char>(v - 0xDC00);  // a byte that was not UTF-8
          } else if (v >= 0xD800 && v < 0xDC00) {
            char32_t lo;
            if (i + 2 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return false;
            i += 2;
            if (!Hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
            platform::AppendUtf8(out, 0x10000 + ((v - 0xD800) << 10) + (lo - 0xDC00));
          } else if (v >= 0xDC00 && v < 0xE000) {
            return false;
          } else {
            platform::AppendUtf8(out, v);
          }
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }
  bool Number(int64_t& n) {
    Blanks();
    const size_t start = i;
    if (i < s.size() && s[i] == '-') ++i;
    uint64_t v = 0;
    size_t digits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
      if (v > (UINT64_MAX - 9) / 10) return false;
      v = v * 10 + static_cast<uint64_t>(s[i] - '0');
    }
    if (digits == 0 || v > static_cast<uint64_t>(INT64_MAX)) return false;
    n = s[start] == '-' ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
  }
  bool Word(std::string_view w) {
    Blanks();
    if (s.substr(i, w.size()) != w) return false;
    i += w.size();
    return true;
  }
};

}  // namespace

void JournalLine::Put(const std::string& key, Value v) {
  for (auto& [k, old] : fields_)
    if (k == key) {
      old = std::move(v);
      return;
    }
  fields_.emplace_back(key, std::move(v));
}

const JournalLine::Value* JournalLine::Find(const std::string& key) const {
  for (const auto& [k, v] : fields_)
    if (k == key) return &v;
  return nullptr;
}

std::string JournalLine::Str(const std::string& key) const {
  const Value* v = Find(key);
  return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string();
}

int64_t JournalLine::Int(const std::string& key, int64_t fallback) const {
  const Value* v = Find(key);
  return v && std::holds_alternative<int64_t>(*v) ? std::get<int64_t>(*v) : fallback;
}

bool JournalLine::Bool(const std::string& key) const {
  const Value* v = Find(key);
  return v && std::holds_alternative<bool>(*v) && std::get<bool>(*v);
}

std::string JournalLine::Text() const {
  std::string out = "{";
  for (const auto& [k, v] : fields_) {
    if (out.size() > 1) out += ',';
    Quote(out, k);
    out += ':';
    if (const auto* text = std::get_if<std::string>(&v))
      Quote(out, *text);
    else if (const auto* n = std::get_if<int64_t>(&v))
      out += std::to_string(*n);
    else
      out += std::get<bool>(v) ? "true" : "false";
  }
  return out + "}";
}

std::optional<JournalLine> JournalLine::Parse(std::string_view line) {
  Reader r{line};
  JournalLine rec;
  if (!r.Eat('{')) return std::nullopt;
  if (!r.Eat('}')) {
    do {
      std::string key;
      if (!r.String(key) || !r.Eat(':')) return std::nullopt;
      r.Blanks();
      if (r.i >= line.size()) return std::nullopt;
      const char c = line[r.i];
      if (c == '"') {
        std::string text;
        if (!r.String(text)) return std::nullopt;
        rec.Set(key, std::move(text));
      } else if (c == 't' || c == 'f') {
        if (!r.Word(c == 't' ? "true" : "false")) return std::nullopt;
        rec.SetBool(key, c == 't');
      } else {
        int64_t n;
        if (!r.Number(n)) return std::nullopt;
        rec.SetInt(key, n);
      }
    } while (r.Eat(','));
    if (!r.Eat('}')) return std::nullopt;
  }
  r.Blanks();
  if (r.i != line.size()) return std::nullopt;
  return rec;
}

}  // namespace tspot::actions
