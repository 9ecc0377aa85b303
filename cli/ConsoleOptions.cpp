#include "cli/ConsoleOptions.h"

#include "platform/FileSystem.h"

namespace tspot::cli {

namespace {

std::string Flag(bool& field) {
  field = true;
  return {};
}

}  // namespace

const std::vector<OptionSpec>& OptionTable() {
  static const std::vector<OptionSpec> table = {
      {"--list", nullptr, nullptr, "search without the window and print the groups",
       [](ConsoleOptions& o, const std::string&) { return Flag(o.list); }},
      {"--mask", nullptr, "TEXT",
       "file mask: patterns to include, then \"/\" and patterns to\n"
       "                          exclude, e.g. \"*.jpg;*.png/~*\"",
       [](ConsoleOptions& o, const std::string& v) {
         o.search.MaskEdit = v;
         return std::string();
       }},
      {"--no-subdirs", nullptr, nullptr, "do not search subfolders",
       [](ConsoleOptions& o, const std::string&) {
         o.search.SubDirectories = false;
         return std::string();
       }},
      {"--check-links", nullptr, nullptr,
       "examine shortcuts, symbolic links and hard links\n"
       "                          (compare the files they stand for)",
       [](ConsoleOptions& o, const std::string&) {
         o.search.DoNotCheck = false;
         return std::string();
       }},
      {"--ignore-links", nullptr, nullptr,
       "with --check-links: leave out shortcuts, symbolic\n"
       "                          links and hard-linked files",
       [](ConsoleOptions& o, const std::string&) { return Flag(o.search.IgnoreLinks); }},
      {"--include-empty", nullptr, nullptr, "include empty files",
       [](ConsoleOptions& o, const std::string&) { return Flag(o.search.IncludeEmpty); }},
      {"--same-name", nullptr, nullptr, "equal files must also have equal names (ignoring case)",
       [](ConsoleOptions& o, const std::string&) { return Flag(o.search.SameName); }},
      {"--compare-first", nullptr, "MIB",
       "compare only the first MIB mebibytes of each file\n"
       "                          (0 or less: the whole file)",
       [](ConsoleOptions& o, const std::string& v) {
         // Any whole number is accepted; 0 and below mean the whole file.
         std::string digits = v;
         if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.erase(0, 1);
         if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
             digits.size() > 10 || std::stoll(digits) > 2147483647)
           return "--compare-first needs a whole number of mebibytes, not \"" + v + "\"";
         o.search.Mb = v;
         return std::string();
       }},
      {"--no-cache", nullptr, nullptr,
       "read every file: take no digest of an unchanged file from\n"
       "                          the contents cache, and record none",
       [](ConsoleOptions& o, const std::string&) {
         o.search.UseCache = false;
         return std::string();
       }},
      {"--format", nullptr, "text|json", "output format (default text)",
       [](ConsoleOptions& o, const std::string& v) {
         if (v == "text")
           o.format = OutputFormat::kText;
         else if (v == "json")
           o.format = OutputFormat::kJson;
         else
           return "--format is text or json, not \"" + v + "\"";
         return std::string();
       }},
      {"--null", "-0", nullptr,
       "text report: each path ended by a NUL byte, each group\n"
       "                          by an empty path (as find -print0); the summary\n"
       "                          line goes to standard error",
       [](ConsoleOptions& o, const std::string&) { return Flag(o.null); }},
      {"--batch", nullptr, "MODE",
       "after the report, apply to every group: delete, hardlink,\n"
       "                          symlink, shortcut, clone (all files but the first\n"
       "                          real one; clone shares their data on Btrfs, XFS...)\n"
       "                          or copy (every shortcut and link); asks first",
       [](ConsoleOptions& o, const std::string& v) {
         o.batch.mode = ParseBatchMode(v);
         if (o.batch.mode == actions::BatchMode::None)
           return "--batch is delete, hardlink, symlink, shortcut, clone or copy, not \"" + v +
                  "\"";
         return std::string();
       }},
      {"--yes", nullptr, nullptr, "with --batch or --undo: do not ask",
       [](ConsoleOptions& o, const std::string&) { return Flag(o.batch.yes); }},
      {"--dry-run", nullptr, nullptr,
       "with --batch or --undo: print what would be done,\n                          change "
       "nothing",
       [](ConsoleOptions& o, const std::string&) { return Flag(o.batch.dryRun); }},
      {"--trash", nullptr, nullptr, "with --batch: deleted files go to the trash, not away",
       [](ConsoleOptions& o, const std::string&) { return Flag(o.batch.trash); }},
      {"--undo", nullptr, nullptr,
       "undo the last batch or action (from the journal), touching\n"
       "                          only what the disk proves it made; steps that\n"
       "                          fail are tried again by a later --undo; with\n"
       "                          --dry-run: print what it would do; --yes: do not ask",
       [](ConsoleOptions& o, const std::string&) { return Flag(o.undo); }},
      {"--journal", nullptr, nullptr,
       "print the journal of actions, steps begun with no outcome\n"
       "                          included (--format json: as JSON)",
       [](ConsoleOptions& o, const std::string&) { return Flag(o.journal); }},
      {"--keep", nullptr, "DIR",
       "files under DIR are always kept: never deleted, linked away\n"
       "                          or shared onto another file (repeatable); DIR\n"
       "                          counts through links and bind mounts of it, and\n"
       "                          must exist",
       [](ConsoleOptions& o, const std::string& v) {
         if (v.empty()) return std::string("--keep needs a folder");
         // Made absolute as the window makes its keep folders and the roots.
         o.keep.keepFolders.push_back(platform::AbsoluteLexical(v));
         return std::string();
       }},
      {"--keep-rule", nullptr, "RULE",
       "which file of a group is kept: first (default), oldest,\n"
       "                          newest, shortest-path or longest-path",
       [](ConsoleOptions& o, const std::string& v) {
         if (engine::ParseKeepRule(v, o.keep.rule)) return std::string();
         return "--keep-rule is first, oldest, newest, shortest-path or longest-path, not \"" + v +
                "\"";
       }},
      {"--quiet", "-q", nullptr, "no progress line and no summary line",
       [](ConsoleOptions& o, const std::string&) { return Flag(o.quiet); }},
      {"--help", "-h", nullptr, "show this help",
       [](ConsoleOptions& o, const std::string&) { return Flag(o.help); }},
      {"--version", nullptr, nullptr, "show the version",
       [](ConsoleOptions& o, const std::string&) { return Flag(o.version); }},
  };
  return table;
}

std::string ParseCommandLine(int argc, char** argv, ConsoleOptions& opts) {
  const auto& table = OptionTable();
  bool optionsEnded = false;
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      opts.roots.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = arg, value;
    bool inlineValue = false;
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    const OptionSpec* spec = nullptr;
    for (const auto& s : table)
      if (name == s.name || (s.shortName && name == s.shortName)) spec = &s;
    if (!spec) return "unknown option \"" + arg + "\"";
    if (spec->valueName) {
      if (!inlineValue) {
        if (k + 1 >= argc)
          return std::string(spec->name) + " needs a value (" + spec->valueName + ")";
        value = argv[++k];
      }
    } else if (inlineValue) {
      return std::string(spec->name) + " takes no value";
    }
    std::string err = spec->apply(opts, value);
    if (!err.empty()) return err;
  }
  return {};
}

std::string UsageText() {
  std::string out =
      "Usage: tspot --list [options] ROOT...\n"
      "       tspot [ROOT...]            (the window)\n"
      "\n"
      "Searches the folders ROOT... (each argument one folder, whatever its name holds)\n"
      "for files with equal contents and prints each group of equal files: one path a\n"
      "line, groups separated by an empty line, then a summary line (first files +\n"
      "further copies = total).\n"
      "\n"
      "On a terminal, a name holding control characters or bytes that are not UTF-8 is\n"
      "shown quoted as ls shows it, e.g. 'ctl'$'\\033''[31m' (bash reads it back as the\n"
      "exact name); into a pipe or a file the bytes are written as they are. Programs\n"
      "should read -0 or --format json, the exact formats: a name may hold a line break.\n"
      "\n"
      "Options:\n";
  for (const auto& s : OptionTable()) {
    std::string left = "  ";
    if (s.shortName) left += std::string(s.shortName) + ", ";
    left += s.name;
    if (s.valueName) left += std::string(" ") + s.valueName;
    if (left.size() < 26)
      left.resize(26, ' ');
    else
      left += "\n" + std::string(26, ' ');
    out += left + s.help + "\n";
  }
  out +=
      "\n"
      "JSON output (lossless): {\"groups\": [{\"number\", \"size\", \"compared_bytes\",\n"
      "\"files\": [{\"path\", \"kind\", \"target\"}]}], \"summary\": {...}, \"unreadable\":\n"
      "[{\"path\", \"error\"}]}. \"number\" counts the groups 1, 2, ... in report order.\n"
      "\"compared_bytes\" is less than \"size\" when --compare-first "
      "cut\n"
      "the comparison, and \"by_digest\" is true when files unchanged since an earlier search\n"
      "were matched by their digests from the contents cache, not read again: such a group\n"
      "is a proposal, and a --batch compares its files in full before it acts. Paths are the file "
      "system's bytes: valid UTF-8\n"
      "is written as is, and each byte that is not part of valid UTF-8 is written as the\n"
      "escape \\udcXX (XX its hex value), as Python's \"surrogateescape\" does, so that\n"
      "the exact bytes can be recovered.\n"
      "\n"
      "Exit status: 0 when the search ran (a missing ROOT is only warned about),\n"
      "1 when a --batch step failed or was refused, a group was left alone because its\n"
      "files changed since the search, its question was declined, or standard output or\n"
      "standard error could not be written,\n"
      "2 for bad usage (a --keep folder that does not exist or is no folder, and\n"
      "--batch without a terminal to ask on and no --yes),\n"
      "3 when some folder or file could not be read (each is named on standard error):\n"
      "the report covers what could be read.\n";
  return out;
}

}  // namespace tspot::cli
