#pragma once
// The command line of the console report. Each option is declared once, in ConsoleOptions.cpp
// (CLI11): its names, value, help and what it sets here.

#include <cstddef>
#include <string>
#include <vector>

#include "cli/ConsoleBatch.h"
#include "engine/KeepPolicy.h"
#include "engine/SearchOptions.h"

namespace tspot::cli {

enum class OutputFormat { kText, kJson };

struct ConsoleOptions {
  engine::SearchOptions search = DefaultSearch();
  std::vector<std::string> roots;
  OutputFormat format = OutputFormat::kText;
  bool list = false;
  bool quiet = false;
  bool null = false;  // -0: paths ended by NUL (text report only)
  bool folders = false;  // --folders: groups of equal folders instead of equal files
  bool help = false;
  bool version = false;
  BatchRequest batch;       // --batch MODE with --yes, --dry-run, --trash
  bool undo = false;        // --undo (with --dry-run, --yes): undo the journal's last run
  bool journal = false;     // --journal: print the action journal
  std::string open;         // --open FILE: the window, with a saved result (not the console)
  engine::KeepPolicy keep;  // --keep DIR (repeatable), --keep-rule RULE

  // --from FILE: --batch acts on the result saved in FILE, without a search.
  std::string from;
  // --keep-rule was given: it then goes over the rule saved with a result (--from).
  bool keepRuleGiven = false;

  // The window's defaults: subfolders searched, links not examined, the contents cache used.
  static engine::SearchOptions DefaultSearch() {
    engine::SearchOptions s;
    s.SubDirectories = true;
    s.LeaveLinksUnexamined = true;
    s.UseCache = true;
    return s;
  }
};

// Parses argv[1..] (CLI11, options declared in ConsoleOptions.cpp). Options may come before or
// after the roots, as "--name VALUE" or "--name=VALUE"; "--" ends the options. Returns an
// error text, empty on success.
std::string ParseCommandLine(int argc, char** argv, ConsoleOptions& opts);

// The help: usage, what the report does, every option, the JSON format and the exit statuses,
// wrapped to `columns` (by default those of the terminal, see HelpColumns).
std::string UsageText(size_t columns);
std::string UsageText();

}  // namespace tspot::cli
