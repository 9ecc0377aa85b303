/*
 * Turns mountinfo text into MountEntry records. ReadMountInfo loads the whole table and passes it
 * to ParseMountInfo, which cuts it into lines and takes fields off the front of each with
 * NextField, so those calls must follow the field order of the format. Fields are split while
 * still escaped and decoded afterwards, because a decoded space would look like a separator.
 */
#include "platform/MountInfo.h"

#include <fstream>
#include <sstream>

namespace tspot::platform {

namespace {

// Splits off the next space-separated field; empty at the end of the line.
std::string_view NextField(std::string_view& line) {
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  const size_t end = line.find(' ');
  std::string_view field = line.substr(0, end);
  // The rest keeps its leading space, which the next call skips; after the last field the line
  // becomes empty.
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  return field;
}

bool IsOctal(char c) {
  return c >= '0' && c <= '7';
}

}  // namespace

std::string UnescapeMountField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // The bound lets an escape end exactly at the end of the field: "\040" alone has size 4, and 0
    // + 3 < 4 holds.
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      // For "\040" this gives 0 * 64 + 4 * 8 + 0 = 32, a space. "\400" would give 256, which fits
      // no byte, so its backslash is copied as it stands.
      const int v = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      if (v <= 0xFF) {
        out.push_back(static_cast<char>(v));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> mounts;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);

    // id parent major:minor root point options [optional fields...] - fstype source options
    const std::string_view id = NextField(line);
    NextField(line);  // parent id
    const std::string_view devno = NextField(line);
    const std::string_view root = NextField(line);
    const std::string_view point = NextField(line);
    if (id.empty() || point.empty() || point[0] != '/') continue;
    std::string_view field;
    // The number of optional fields varies and may be zero, so the "-" is searched for rather than
    // counted to. An empty field means the line ended without one.
    do field = NextField(line);
    while (!field.empty() && field != "-");
    if (field != "-") continue;

    MountEntry m;
    bool digits = true;
    for (char c : id) {
      if (c < '0' || c > '9')
        digits = false;
      else
        m.id = m.id * 10 + static_cast<uint64_t>(c - '0');
    }
    if (!digits) continue;
    m.root = UnescapeMountField(root);
    m.point = UnescapeMountField(point);
    m.fstype = UnescapeMountField(NextField(line));
    m.source = UnescapeMountField(NextField(line));
    const std::string_view options = NextField(line);
    m.superOptions = UnescapeMountField(options);
    m.superOptionsListed = std::string(options);
    // "8:1" gives major 8 and minor 1; without a colon both stay 0 and the entry is still kept.
    if (const size_t colon = devno.find(':'); colon != std::string_view::npos) {
      auto number = [](std::string_view numeral) {
        unsigned n = 0;
        for (char c : numeral)
          if (c >= '0' && c <= '9') n = n * 10 + static_cast<unsigned>(c - '0');
        return n;
      };
      m.major = number(devno.substr(0, colon));
      m.minor = number(devno.substr(colon + 1));
    }
    mounts.push_back(std::move(m));
  }
  return mounts;
}

std::vector<MountEntry> ReadMountInfo() {
  std::ifstream in("/proc/self/mountinfo", std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  // Files in /proc report size 0, so the stream is read to its end instead of being sized first.
  ss << in.rdbuf();
  return ParseMountInfo(ss.str());
}

}  // namespace tspot::platform
