/*
 * Converts journal records to one-line JSON and back; Parse admits only the value types the
 * getters can return, so callers handle a bad line once, as nullopt.
 */
#include "actions/JournalLine.h"

#include "platform/JsonText.h"

namespace tspot::actions {

std::string JournalLine::Str(const std::string& key) const {
  const auto it = fields_.find(key);
  return it != fields_.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int64_t JournalLine::Int(const std::string& key, int64_t fallback) const {
  // Parse leaves only integers that fit int64_t, so an unsigned one converts exactly.
  const auto it = fields_.find(key);
  return it != fields_.end() && it->is_number_integer() ? it->get<int64_t>() : fallback;
}

bool JournalLine::Bool(const std::string& key) const {
  const auto it = fields_.find(key);
  // A missing key, another type and a stored false all give false; Has tells a missing key apart.
  return it != fields_.end() && it->is_boolean() && it->get<bool>();
}

std::string JournalLine::Text() const {
  std::string out;
  platform::JsonWrite(out, fields_);
  return out;
}

std::optional<JournalLine> JournalLine::Parse(std::string_view line) {
  auto value = platform::JsonRead(line);
  if (!value || !value->is_object()) return std::nullopt;
  for (auto& field : *value) {
    if (field.is_number_unsigned()) {
      const auto n = field.get<uint64_t>();
      // 9223372036854775808, one above INT64_MAX, refuses the whole line; the cast below would
      // otherwise turn it negative.
      if (n > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
      field = static_cast<int64_t>(n);  // one type for every integer
    } else if (!field.is_string() && !field.is_number_integer() && !field.is_boolean()) {
      // One null, fraction, array or nested object rejects the entire record, not just its field.
      return std::nullopt;
    }
  }
  JournalLine rec;
  rec.fields_ = std::move(*value);
  return rec;
}

}  // namespace tspot::actions
