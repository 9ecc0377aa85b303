#pragma once
// The program's settings store: a whole INI file held in memory as an ordered table of
// sections, each an ordered list of key/value pairs, written back once when the store is
// destroyed, and only when something was changed.
//
// Format as written: UTF-8 with a byte-order mark; "[name]" lines for sections, "key=value"
// lines for entries, in stored order (file order, new ones appended); CR LF after every line;
// nothing else. Reading also accepts UTF-16 LE/BE with their marks, and LF or CR line ends.
// Names and keys match case-sensitively, byte for byte; the first match wins. Nothing is
// trimmed. A line of fewer than three characters is ignored when loading.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tspot::settings {

class IniFile {
 public:
  static constexpr int kMaxSections = 32;
  // A larger file is read only this far; a real settings file is a few kilobytes.
  static constexpr size_t kMaxFileBytes = size_t{64} << 20;

  // Opens the default settings file (DefaultSettingsPath(platform::ExecutableDir())) and loads it.
  IniFile();
  // Opens and loads `fileName` as given; an empty name means the default file. A file that
  // cannot be read gives an empty store.
  explicit IniFile(const std::string& fileName);
  // Saves when the store was modified (a failure is ignored; call Save() first to check).
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // The stored value, or `def` when the section or key is missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // The stored value converted strictly (see StrToInt); `def` when missing, empty or invalid.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  // ReadInteger with 1 or 0 as default; true when the number is not 0.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  // Stores `value`, creating the section (appended) and key (appended) as needed. False, with
  // nothing changed, when the section would be a 33rd one, or when the section, key or value
  // holds a line break (it could not be read back as written).
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Stores the decimal text of `value`.
  bool WriteInteger(std::string_view section, std::string_view key, int value);
  // Stores "1" or "0".
  bool WriteBool(std::string_view section, std::string_view key, bool value);

  // Removes the first section of that name with all its keys; false when there is none.
  bool EraseSection(std::string_view section);
  // Removes the first matching key and its value, if present.
  void DeleteKey(std::string_view section, std::string_view key);

  // Replaces `keys` with the section's keys in stored order; false (list untouched) when there
  // is no such section.
  bool ReadSection(std::string_view section, std::vector<std::string>& keys) const;
  // Replaces `lines` with key "=" value per pair in stored order; false (list untouched) when
  // there is no such section.
  bool ReadSectionValues(std::string_view section, std::vector<std::string>& lines) const;

  // Writes the file when the store was modified, replacing it atomically (the old file stays
  // whole if writing fails). True when nothing needed saving or the write succeeded; the
  // modified flag is cleared on success.
  bool Save();
  // The whole file as Save() writes it.
  std::string Serialize() const;

  const std::string& FileName() const { return fileName_; }
  bool Modified() const { return modified_; }

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;  // key, value
  };

  void Load();
  // Index of the first section named `section`, or -1. With `create`, a missing section is
  // appended when fewer than kMaxSections exist (the modified flag is left alone).
  int FindSection(std::string_view section) const;
  int FindSection(std::string_view section, bool create);
  // Index of the first key FixKey(key) of the section, or -1; `sectionIndex` receives the
  // section's index (or -1). With `create`, missing section and key are appended.
  int FindKey(std::string_view section, std::string_view key, int& sectionIndex) const;
  int FindKey(std::string_view section, std::string_view key, bool create, int& sectionIndex);
  // The key as stored: every "=" becomes a double quote, so it can never split a line.
  static std::string FixKey(std::string_view key);

  std::string fileName_;
  std::vector<Section> sections_;
  bool modified_ = false;
};

}  // namespace tspot::settings
