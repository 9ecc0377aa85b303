#pragma once
// The layout of `tspot --help`: CLI11's option list, with every text wrapped to the width of
// the terminal it goes to.

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>
#include <string_view>

namespace tspot::cli {

// The columns the help is wrapped to: those of standard output when it is a terminal, else of
// standard error when that is one (the usage after a mistake goes there), else $COLUMNS, else
// 80; never fewer than 40.
size_t HelpColumns();

// `text` with each of its lines broken at blanks so that none is wider than `width`
// characters (a word longer than that stands alone on its line). Line breaks of `text` are
// kept: each paragraph or list item is one line there.
std::string WrapText(std::string_view text, size_t width);

// CLI11's help of the options under our usage lines, description (before the options) and
// footer, each wrapped; option names as "-h, --help".
class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter(std::string usage, size_t columns);

  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override;
  std::string make_option_name(const CLI::Option* opt, bool positional) const override;
  std::string make_option_desc(const CLI::Option* opt) const override;

 private:
  std::string usage_;
  size_t columns_;
};

}  // namespace tspot::cli
