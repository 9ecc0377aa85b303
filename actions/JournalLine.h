#pragma once
// One record of the action journal: a flat JSON object of strings, integers and booleans on a
// single line. Strings are byte strings (paths need not be UTF-8): valid UTF-8 is kept, every
// other byte is written as \udcXX and read back as that byte (platform/JsonText).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tspot::actions {

class JournalLine {
 public:
  void Set(const std::string& key, std::string text) { fields_[key] = std::move(text); }
  void SetInt(const std::string& key, int64_t n) { fields_[key] = n; }
  void SetBool(const std::string& key, bool b) { fields_[key] = b; }

  bool Has(const std::string& key) const { return fields_.contains(key); }
  // Sets `key` to its value in `from`, whatever its type; nothing when `from` lacks it.
  void CopyField(const JournalLine& from, const std::string& key) {
    if (const auto it = from.fields_.find(key); it != from.fields_.end()) fields_[key] = *it;
  }
  // The value of `key`, or the fallback when it is missing or of another type.
  std::string Str(const std::string& key) const;
  int64_t Int(const std::string& key, int64_t fallback = 0) const;
  bool Bool(const std::string& key) const;

  // The record as one line of JSON, without the line end; fields in the order they were first
  // set (a field set again keeps its place).
  std::string Text() const;
  // Reads one line; nullopt for anything but a flat object of these three types (integers
  // within int64_t). A key given twice keeps its first place and its last value.
  static std::optional<JournalLine> Parse(std::string_view line);

 private:
  nlohmann::ordered_json fields_ = nlohmann::ordered_json::object();
};

}  // namespace tspot::actions
