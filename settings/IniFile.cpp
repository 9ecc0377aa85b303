/*
 * Holds an INI file in memory as an ordered list of sections with ordered key and value strings,
 * and writes it back as a whole. The constructor loads the file; lookups and changes then go
 * through FindSection and FindKey, and changes set modified_, which tells Save whether there is
 * anything to write. Lines that Load does not take in, such as those before the first section or
 * without "=", are absent from the next written file.
 */
#include "settings/IniFile.h"

#include <algorithm>

#include "platform/AtomicFile.h"
#include "platform/ExecutablePath.h"
#include "settings/IniText.h"
#include "settings/SettingsLocation.h"
#include "settings/StrToInt.h"

namespace tspot::settings {

namespace {
bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}
}  // namespace

IniFile::IniFile() : IniFile(std::string()) {}

IniFile::IniFile(const std::string& fileName)
    : fileName_(fileName.empty() ? DefaultSettingsPath(platform::ExecutableDir()) : fileName) {
  Load();
}

// The result of Save is dropped here, so a caller that must know about a failed write has to call
// Save itself first.
IniFile::~IniFile() {
  Save();
}

void IniFile::Load() {
  // Loading again discards changes that were not saved.
  sections_.clear();
  modified_ = false;
  auto bytes = platform::ReadRegularFile(fileName_, kMaxFileBytes);
  // With no bytes to read, the object is simply empty and unmodified, so Save leaves the file
  // alone until something is changed.
  if (!bytes) return;
  const std::string text = DecodeIniText(*bytes);
  bytes.reset();
  for (std::string_view line : SplitIniLines(text)) {
    if (IsShortIniLine(line)) continue;
    if (line.front() == '[' && line.back() == ']') {
      // Reading stops altogether, because entries of a skipped section would otherwise be added to
      // the last one kept.
      if (static_cast<int>(sections_.size()) == kMaxSections) break;  // the rest is ignored
      sections_.push_back(Section{std::string(line.substr(1, line.size() - 2)), {}});
      continue;
    }
    // The first "=" divides the line: "a=b=c" gives key "a" and value "b=c". Blanks around it are
    // not trimmed here.
    auto eq = line.find('=');
    if (sections_.empty() || eq == std::string_view::npos) continue;
    sections_.back().entries.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
}

// A "=" inside a key would move the split on the next load, so "a=b" is stored as a"b. Lookups
// convert the same way, so callers may keep using "a=b", but both spellings name one entry.
std::string IniFile::FixKey(std::string_view key) {
  std::string fixed(key);
  std::replace(fixed.begin(), fixed.end(), '=', '"');
  return fixed;
}

int IniFile::FindSection(std::string_view section) const {
  // The comparison is exact, case included, and the first of several sections with one name wins;
  // Load does not merge them.
  for (size_t i = 0; i < sections_.size(); ++i)
    if (sections_[i].name == section) return static_cast<int>(i);
  return -1;
}

int IniFile::FindSection(std::string_view section, bool create) {
  int index = FindSection(section);
  // At kMaxSections nothing is created and the result stays -1.
  if (index >= 0 || !create || static_cast<int>(sections_.size()) >= kMaxSections) return index;
  sections_.push_back(Section{std::string(section), {}});
  return static_cast<int>(sections_.size()) - 1;
}

int IniFile::FindKey(std::string_view section, std::string_view key, int& sectionIndex) const {
  // Set even when the key is not found, so that the creating overload knows whether the section
  // exists already.
  sectionIndex = FindSection(section);
  if (sectionIndex < 0) return -1;
  const std::string fixed = FixKey(key);
  const auto& entries = sections_[static_cast<size_t>(sectionIndex)].entries;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].first == fixed) return static_cast<int>(i);
  return -1;
}

int IniFile::FindKey(std::string_view section, std::string_view key, bool create,
                     int& sectionIndex) {
  int index = static_cast<const IniFile*>(this)->FindKey(section, key, sectionIndex);
  if (index >= 0 || !create) return index;
  if (sectionIndex < 0) sectionIndex = FindSection(section, true);
  // Reached with a negative index only when the section limit prevented creating one.
  if (sectionIndex < 0) return -1;
  auto& entries = sections_[static_cast<size_t>(sectionIndex)].entries;
  entries.emplace_back(FixKey(key), std::string());
  return static_cast<int>(entries.size()) - 1;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  int s;
  int k = FindKey(section, key, s);
  if (k < 0) return std::string(def);
  return sections_[static_cast<size_t>(s)].entries[static_cast<size_t>(k)].second;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  std::string text = ReadString(section, key, {});
  // An empty value counts as a missing one and gives the default.
  if (text.empty()) return def;
  return StrToInt(text).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  // The default passes through as 1 or 0, so text that yields no integer gives def, and any
  // integer but 0 is true.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // A line break would end the line early and turn the rest into other lines on the next load.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  int s;
  // Runs after the line break check, so a refused value leaves no empty section or key behind.
  int k = FindKey(section, key, true, s);
  if (k < 0) return false;
  sections_[static_cast<size_t>(s)].entries[static_cast<size_t>(k)].second = value;
  modified_ = true;
  return true;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::EraseSection(std::string_view section) {
  int s = FindSection(section);
  if (s < 0) return false;
  // Sections behind this one move down, so indices obtained earlier no longer hold. If another
  // section has the same name, lookups find that one from now on.
  sections_.erase(sections_.begin() + s);
  modified_ = true;
  return true;
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  int s;
  int k = FindKey(section, key, s);
  if (k < 0) return;
  auto& entries = sections_[static_cast<size_t>(s)].entries;
  // The section stays in the list and in the file even when its last key goes.
  entries.erase(entries.begin() + k);
  modified_ = true;
}

bool IniFile::ReadSection(std::string_view section, std::vector<std::string>& keys) const {
  int s = FindSection(section);
  if (s < 0) return false;
  // Cleared only once the section is found; on false the caller's vector keeps its contents.
  keys.clear();
  for (const auto& [key, value] : sections_[static_cast<size_t>(s)].entries) keys.push_back(key);
  return true;
}

bool IniFile::ReadSectionValues(std::string_view section, std::vector<std::string>& lines) const {
  int s = FindSection(section);
  if (s < 0) return false;
  lines.clear();
  for (const auto& [key, value] : sections_[static_cast<size_t>(s)].entries)
    lines.push_back(key + "=" + value);
  return true;
}

std::string IniFile::Serialize() const {
  // The file starts with the UTF-8 byte-order mark, and its lines end in CR LF.
  std::string out = "\xEF\xBB\xBF";
  for (const Section& section : sections_) {
    out += '[';
    out += section.name;
    out += "]\r\n";
    for (const auto& [key, value] : section.entries) {
      out += key;
      out += '=';
      out += value;
      out += "\r\n";
    }
  }
  return out;
}

bool IniFile::Save() {
  if (!modified_) return true;
  // On failure modified_ stays set, so a later Save or the destructor tries again.
  if (!platform::ReplaceFileAtomically(fileName_, Serialize())) return false;
  modified_ = false;
  return true;
}

}  // namespace tspot::settings
