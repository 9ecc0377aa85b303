#pragma once
// One record of the action journal: a flat JSON object of strings, integers and booleans on a
// single line. Strings are byte strings (paths need not be UTF-8): valid UTF-8 is kept, every
// other byte is written as \udcXX and read back as that byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tspot::actions {

class JournalLine {
 public:
  using Value = std::variant<std::string, int64_t, bool>;

  void Set(const std::string& key, std::string text) { Put(key, Value(std::move(text))); }
  void SetInt(const std::string& key, int64_t n) { Put(key, Value(n)); }
  void SetBool(const std::string& key, bool b) { Put(key, Value(b)); }

  bool Has(const std::string& key) const { return Find(key) != nullptr; }
  // Sets `key` to its value in `from`, whatever its type; nothing when `from` lacks it.
  void CopyField(const JournalLine& from, const std::string& key) {
    if (const Value* v = from.Find(key)) Put(key, *v);
  }
  // The value of `key`, or the fallback when it is missing or of another type.
  std::string Str(const std::string& key) const;
  int64_t Int(const std::string& key, int64_t fallback = 0) const;
  bool Bool(const std::string& key) const;

  // The record as one line of JSON, without the line end; fields in the order they were set.
  std::string Text() const;
  // Reads one line; nullopt for anything but a flat object of these three types.
  static std::optional<JournalLine> Parse(std::string_view line);

 private:
  void Put(const std::string& key, Value v);
  const Value* Find(const std::string& key) const;
  std::vector<std::pair<std::string, Value>> fields_;
};

}  // namespace tspot::actions
