#include "cli/HelpFormatter.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace tspot::cli {

namespace {

constexpr size_t kNameColumn = 26;  // where option descriptions start
constexpr size_t kFewestColumns = 40;

// Characters, not bytes: continuation bytes of UTF-8 take no column.
size_t Columns(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

void WrapLine(std::string& out, std::string_view line, size_t width) {
  size_t used = 0;
  size_t i = 0;
  while (i < line.size()) {
    const size_t start = line.find_first_not_of(' ', i);
    if (start == std::string_view::npos) break;
    size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view word = line.substr(start, end - start);
    // The blanks before a word stay as they are, except where the line breaks.
    const size_t gap = start - i;
    if (used > 0 && used + gap + Columns(word) > width) {
      out += '\n';
      used = 0;
    } else if (gap > 0) {
      out.append(gap, ' ');
      used += gap;
    }
    out += word;
    used += Columns(word);
    i = end;
  }
}

}  // namespace

size_t HelpColumns() {
  size_t columns = 80;
  winsize ws{};
  if ((::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) ||
      (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)) {
    columns = ws.ws_col;
  } else if (const char* env = std::getenv("COLUMNS")) {
    const long n = std::strtol(env, nullptr, 10);
    if (n > 0) columns = static_cast<size_t>(n);
  }
  return columns < kFewestColumns ? kFewestColumns : columns;
}

std::string WrapText(std::string_view text, size_t width) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    WrapLine(out, text.substr(start, end - start), width);
    if (end == text.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

HelpFormatter::HelpFormatter(std::string usage, size_t columns)
    : usage_(std::move(usage)), columns_(columns) {
  column_width(kNameColumn);
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string,
                                     CLI::AppFormatMode mode) const {
  // A terminal's last column is left free: a line that fills it makes some terminals break
  // the line once more.
  const size_t width = columns_ - 1;
  return WrapText(usage_, width) + "\n" + WrapText(app->get_description(), width) + "\n" +
         make_groups(app, mode) + "\n" + WrapText(app->get_footer(), width) + "\n";
}

std::string HelpFormatter::make_option_name(const CLI::Option* opt, bool positional) const {
  std::string name = CLI::Formatter::make_option_name(opt, positional);
  for (size_t comma = name.find(','); comma != std::string::npos; comma = name.find(',', comma))
    name.insert(++comma, " ");
  return name;
}

std::string HelpFormatter::make_option_desc(const CLI::Option* opt) const {
  // CLI11 indents each line after the first to the description column.
  return WrapText(opt->get_description(), columns_ - 1 - get_column_width());
}

}  // namespace tspot::cli
