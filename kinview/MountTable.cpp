#include "kinview/MountTable.h"

#include <fstream>
#include <sstream>

namespace tspot::kinview {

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
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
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

MountTable MountTable::Read() {
  std::ifstream in("/proc/self/mountinfo", std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str());
}

MountTable MountTable::Parse(std::string_view text) {
  MountTable table;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);

    // id parent major:minor root point options [optional fields...] - fstype source options
    const std::string_view id = NextField(line);
    NextField(line);  // parent id
    NextField(line);  // major:minor
    NextField(line);  // root within the file system
    const std::string_view point = NextField(line);
    if (id.empty() || point.empty() || point[0] != '/') continue;
    std::string_view field;
    do field = NextField(line);
    while (!field.empty() && field != "-");
    if (field != "-") continue;

    Mount m;
    bool digits = true;
    for (char c : id) {
      if (c < '0' || c > '9')
        digits = false;
      else
        m.id = m.id * 10 + static_cast<uint64_t>(c - '0');
    }
    if (!digits) continue;
    m.point = UnescapeMountField(point);
    m.fstype = UnescapeMountField(NextField(line));
    table.mounts_.push_back(std::move(m));
  }
  return table;
}

const Mount* MountTable::byId(uint64_t id) const {
  for (const Mount& m : mounts_)
    if (m.id == id) return &m;
  return nullptr;
}

const Mount* MountTable::holding(std::string_view path) const {
  const Mount* best = nullptr;
  for (const Mount& m : mounts_) {
    const std::string_view p = m.point;
    bool contains;
    if (p == "/")
      contains = !path.empty() && path[0] == '/';
    else
      contains =
          path.substr(0, p.size()) == p && (path.size() == p.size() || path[p.size()] == '/');
    if (contains && (!best || p.size() >= best->point.size())) best = &m;
  }
  return best;
}

}  // namespace tspot::kinview
