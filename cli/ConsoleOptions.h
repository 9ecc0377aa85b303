#pragma once
// The command line of the console report, parsed through one table of options so that new
// options are one row (and one field) each.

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
  bool help = false;
  bool version = false;
  BatchRequest batch;       // --batch MODE with --yes, --dry-run, --trash
  bool undo = false;        // --undo (with --dry-run, --yes): undo the journal's last run
  bool journal = false;     // --journal: print the action journal
  engine::KeepPolicy keep;  // --keep DIR (repeatable), --keep-rule RULE

  // The window's defaults: subfolders searched, links not examined, the contents cache used.
  static engine::SearchOptions DefaultSearch() {
    engine::SearchOptions s;
    s.SubDirectories = true;
    s.DoNotCheck = true;
    s.UseCache = true;
    return s;
  }
};

// One option of the table. `apply` returns an error text, empty when the value is accepted.
struct OptionSpec {
  const char* name;       // "--mask"
  const char* shortName;  // "-h", or nullptr
  const char* valueName;  // "TEXT" for an option that takes a value, nullptr for a flag
  const char* help;
  std::string (*apply)(ConsoleOptions& opts, const std::string& value);
};

const std::vector<OptionSpec>& OptionTable();

// Parses argv[1..]. Options may come before or after the roots, as "--name VALUE" or
// "--name=VALUE"; "--" ends the options. Returns an error text, empty on success.
std::string ParseCommandLine(int argc, char** argv, ConsoleOptions& opts);

// The usage text, built from the table.
std::string UsageText();

}  // namespace tspot::cli
