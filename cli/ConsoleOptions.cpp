/*
 * Turns the command line into a ConsoleOptions and produces the help text, both from one set of
 * option declarations. DeclareOptions registers the options on a CLI11 app, with callbacks that
 * write into the caller's options. ParseCommandLine first has Normalise rewrite argv into a form
 * CLI11 cannot misread, then parses it, which runs the callbacks, and returns an empty string or
 * the message of the first mistake. Options are judged one at a time: whether they go together, as
 * --from with --batch, is not checked here. UsageText declares the same options on a fresh app and
 * formats them without parsing.
 */
#include "cli/ConsoleOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/HelpFormatter.h"
#include "engine/SizeText.h"
#include "platform/FileSystem.h"

namespace tspot::cli {

namespace {

// A value an option refuses; its text is the message.
struct OptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Handed to HelpFormatter by UsageText, not to the CLI11 app as the description and the footer
// are.
constexpr const char* kUsage =
    "Usage: tspot --list [options] ROOT...\n"
    "       tspot --batch MODE --from FILE [--yes|--dry-run] [--keep DIR] [--keep-rule RULE]\n"
    "       tspot --list --missing-from REF [options] ROOT...\n"
    "       tspot [ROOT...]            (the window)\n";

// Each paragraph and each item of a list is one line here; the help wraps them.
constexpr const char* kDescription =
    "Searches the folders ROOT... (each argument one folder, whatever its name holds) for files "
    "with equal contents and prints each group of equal files: one path a line, groups "
    "separated by an empty line, then a summary line (first files + further copies = total).\n"
    "\n"
    "On a terminal, a name holding control characters or bytes that are not UTF-8 is shown "
    "quoted as ls shows it, e.g. 'ctl'$'\\033''[31m' (bash reads it back as the exact name); "
    "into a pipe or a file the bytes are written as they are. Programs should read -0 or "
    "--format json, the exact formats: a name may hold a line break.";

// The exit statuses told here for a batch are those RunConsoleBatch returns, so a change to one
// needs a change to the other.
constexpr const char* kFooter =
    "JSON output (lossless): {\"groups\": [{\"number\", \"size\", \"compared_bytes\", "
    "\"files\": [{\"path\", \"kind\", \"target\"}]}], \"summary\": {...}, \"unreadable\": "
    "[{\"path\", \"error\"}]}. \"number\" counts the groups 1, 2, ... in report order. "
    "\"compared_bytes\" is less than \"size\" when --compare-first cut the comparison, and "
    "\"by_digest\" is true when files unchanged since an earlier search were matched by their "
    "digests from the contents cache, not read again: such a group is a proposal, and a "
    "--batch compares its files in full before it acts. Paths are the file system's bytes: "
    "valid UTF-8 is written as is, and each byte that is not part of valid UTF-8 is written as "
    "the escape \\udcXX (XX its hex value), as Python's \"surrogateescape\" does, so that the "
    "exact bytes can be recovered.\n"
    "\n"
    "With --folders, JSON lists {\"folders\": [{\"number\", \"files\", \"size\", "
    "\"paths\"}], \"contained_in\": [{\"folder\", \"in\", \"files\", \"size\"}], "
    "\"summary\": {...}, \"unreadable\": [...]} instead: \"files\" and \"size\" count one "
    "folder's tree.\n"
    "With --missing-from REF the report lists files, not groups: text one path a line (or -0), "
    "then the summary (\"2 of 4 files under ROOT have no copy under REF, 12.3 MiB\", or "
    "\"Every file under ROOT has a copy under REF\"); JSON {\"format\": \"tspot missing "
    "list\", \"missing\": [{\"path\", \"kind\", \"target\", \"size\", \"dev\", \"ino\", "
    "...}], \"summary\": {\"files\", \"missing\", \"missing_bytes\", \"contained\", ...}, "
    "\"unreadable\": [...]}. REF is searched with the same options as the ROOTs, and files "
    "are compared whole (--compare-first does not apply).\n"
    "\n"
    "Exit status: 0 when the search ran (a missing ROOT is only warned about),\n"
    "1 when a --batch step failed or was refused, a group was left alone because its files "
    "changed since the search (or since the result of --from was saved), its question was "
    "declined, or standard output or standard error could not be written,\n"
    "2 for bad usage (a --keep folder that does not exist or is no folder, --batch without "
    "a terminal to ask on and no --yes, and a --from FILE that cannot be read as a saved "
    "result),\n"
    "3 when some folder or file could not be read (each is named on standard error): the "
    "report covers what could be read.\n"
    "Ctrl+C (SIGINT) or SIGTERM: 130 or 143. The search stops cleanly (a second Ctrl+C ends "
    "it at once), the "
    "digests of the files read whole so far are kept in the contents cache, so that the next "
    "search of the same folders reads only what was left, and no batch runs; a batch stops "
    "after the step under way.";

// Every option of the console report, in the order the help lists them, each setting `o`.
// Each one's effect runs as it is read, so the first bad value in argv order is the one told.
void DeclareOptions(CLI::App& app, ConsoleOptions& o) {
  app.set_help_flag();  // -h is an option of ours: the caller prints the help
  app.allow_extras();   // none are left by Normalise; any would be told in our words
  app.add_option("ROOT", o.roots)->group("");  // listed in the usage lines, not as an option

  // disable_flag_override makes CLI11 refuse a value given to a flag, and trigger_on_parse runs
  // `set` as soon as the flag is read instead of after the whole line.
  auto flag = [&](const std::string& names, const std::string& help, std::function<void()> set) {
    app.add_flag_callback(names, std::move(set), help)->disable_flag_override()->trigger_on_parse();
  };
  // TakeAll lets an option be repeated, and `set` runs for each occurrence with that occurrence's
  // value. What a repeat means is up to `set`: after "--mask a --mask b" the mask is "b", while
  // --exclude and --keep add to a list. `valueName` is shown in the help and also in Normalise's
  // message for a missing value.
  auto value = [&](const std::string& names, const std::string& valueName, const std::string& help,
                   std::function<void(const std::string&)> set) {
    app.add_option_function<std::string>(names, std::move(set), help)
        ->option_text(valueName)
        ->trigger_on_parse()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  };
  // The exception leaves through CLI11's parse and is caught in ParseCommandLine, which returns
  // its text. The callbacks run after DeclareOptions has returned, so they must hold `refuse` and
  // `size` by copy; only `o`, which belongs to the caller, may be captured by reference.
  auto refuse = [](const std::string& text) { throw OptionError(text); };

  flag("--list", "search without the window and print the groups", [&o] { o.list = true; });
  value("--mask", "TEXT",
        "file mask: patterns to include, then \"/\" and patterns to exclude, e.g. "
        "\"*.jpg;*.png/~*\"",
        [&o](const std::string& v) { o.search.MaskPatterns = v; });
  flag("--no-subdirs", "do not search subfolders", [&o] { o.search.SubDirectories = false; });
  flag("--check-links",
       "examine shortcuts, symbolic links and hard links (compare the files they stand for)",
       [&o] { o.search.LeaveLinksUnexamined = false; });
  flag("--ignore-links",
       "with --check-links: leave out shortcuts, symbolic links and hard-linked files",
       [&o] { o.search.IgnoreLinks = true; });
  flag("--include-empty", "include empty files", [&o] { o.search.IncludeEmpty = true; });
  flag("--hidden",
       "search hidden files and folders too (names beginning with \".\"); by default they are "
       "left out",
       [&o] { o.search.IncludeHidden = true; });
  // Shared by --min-size and --max-size; the option's name is passed in so that the message tells
  // which of the two was wrong.
  auto size = [refuse](const std::string& option, const std::string& v) {
    const std::optional<int64_t> bytes = engine::ParseSizeText(v);
    // `refuse` throws, so the dereference below is reached only with a value present.
    if (!bytes)
      refuse(option + " needs " + std::string(engine::kSizeTextHint) + ", not \"" + v + "\"");
    return *bytes;
  };
  value("--min-size", "SIZE",
        "leave out files smaller than SIZE: bytes, or with k, M, G or T (binary: 1k = 1024 "
        "bytes); empty files follow --include-empty",
        [&o, size](const std::string& v) { o.search.MinSize = size("--min-size", v); });
  value("--max-size", "SIZE", "leave out files larger than SIZE (as --min-size)",
        [&o, size](const std::string& v) { o.search.MaxSize = size("--max-size", v); });
  value("--exclude", "PATTERN",
        "do not enter folders matching PATTERN (repeatable): without \"/\" a folder's name at "
        "any depth (\"node_modules\", \"build*\"), with \"/\" its whole path "
        "(\"/home/ann/tmp\", \"*/cache\"); \"*\" and \"?\" are wildcards, case counts",
        [&o, refuse](const std::string& v) {
          // Refuses an empty pattern and one made of slashes alone, such as "/" or "//", which
          // names no folder. "/tmp" passes, since "t" is not a slash.
          if (v.empty() || v.find_first_not_of('/') == std::string::npos)
            refuse("--exclude needs a folder name or path pattern, not \"" + v + "\"");
          o.search.ExcludeFolders.push_back(v);
        });
  flag("--across",
       "only groups whose files lie under at least two of the ROOTs (a ROOT inside another "
       "counts for the files under it; hard links of one file count once)",
       [&o] { o.search.AcrossRoots = true; });
  value("--missing-from", "REF",
        "instead of groups, list the files under the ROOTs whose contents exist nowhere under "
        "the folder REF (a copy under another name or folder counts, a file differing in one "
        "byte does not; files whose size nothing under REF has are not read); nothing listed "
        "and no unreadable path proves every file has a copy under REF",
        [&o, refuse](const std::string& v) {
          // An empty value does get this far: Normalise passes on "--missing-from=" or an empty
          // next argument as a value, and does not call it missing. The empty checks of --open,
          // --from and --keep are there for the same reason.
          if (v.empty()) refuse("--missing-from needs a folder");
          o.search.Reference = v;
        });
  flag("--same-name", "equal files must also have equal names (ignoring case)",
       [&o] { o.search.SameName = true; });
  value("--compare-first", "MIB",
        "compare only the first MIB mebibytes of each file (0 or less: the whole file)",
        [&o, refuse](const std::string& v) {
          // Any whole number is accepted; 0 and below mean the whole file.
          std::string digits = v;
          // Takes off one sign for the check only: "-5" is tested as "5" and passes, while "--5"
          // leaves "-5" and is refused.
          if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.erase(0, 1);
          // The order matters: std::stoll throws on text without digits or on a number too large
          // for it, so it runs only on one to ten digits. "2147483648" has ten digits, passes the
          // length test and is refused by its value, one above the largest 32-bit signed integer.
          if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
              digits.size() > 10 || std::stoll(digits) > 2147483647)
            refuse("--compare-first needs a whole number of mebibytes, not \"" + v + "\"");
          // Stores the text as typed, sign included, not the stripped digits.
          o.search.CompareFirstMib = v;
        });
  flag("--no-cache",
       "read every file: take no digest of an unchanged file from the contents cache, and "
       "record none",
       [&o] { o.search.UseCache = false; });
  flag("--folders",
       "list groups of folders whose whole trees are equal (the same relative names, each "
       "file with equal contents, empty folders counted with --include-empty), topmost "
       "folders only, each path ending in \"/\"; then the folders whose files all have "
       "copies in another folder laid out otherwise (\"contained in\"); with -0 the groups "
       "only",
       [&o] { o.folders = true; });
  value("--format", "text|json", "output format (default text)",
        [&o, refuse](const std::string& v) {
          // The match is exact and case counts, so "JSON" is refused.
          if (v == "text")
            o.format = OutputFormat::kText;
          else if (v == "json")
            o.format = OutputFormat::kJson;
          else
            refuse("--format is text or json, not \"" + v + "\"");
        });
  flag("-0,--null",
       "text report: each path ended by a NUL byte, each group by an empty path (as find "
       "-print0); the summary line goes to standard error",
       [&o] { o.null = true; });
  value("--batch", "MODE",
        "after the report (or to the result of --from FILE), apply to every group: delete, "
        "hardlink, symlink, shortcut, clone "
        "(all files but the first real one; clone shares their data on Btrfs, XFS...) or copy "
        "(every shortcut and link); asks first",
        [&o, refuse](const std::string& v) {
          // ParseBatchMode has no error of its own: None stands for an unknown word, so it is
          // refused here and cannot be chosen by name.
          o.batch.mode = ParseBatchMode(v);
          if (o.batch.mode == actions::BatchMode::None)
            refuse("--batch is delete, hardlink, symlink, shortcut, clone or copy, not \"" + v +
                   "\"");
        });
  // --yes and --dry-run are stored with the batch's options although --undo goes by them too.
  flag("--yes", "with --batch or --undo: do not ask", [&o] { o.batch.yes = true; });
  flag("--dry-run", "with --batch or --undo: print what would be done, change nothing",
       [&o] { o.batch.dryRun = true; });
  flag("--trash", "with --batch: deleted files go to the trash, not away",
       [&o] { o.batch.trash = true; });
  value("--open", "FILE",
        "open the window with the result saved in FILE (by its File menu, or --list --format "
        "json); its files are checked again before any action",
        [&o, refuse](const std::string& v) {
          if (v.empty()) refuse("--open needs a file");
          o.open = v;
        });
  value("--from", "FILE",
        "with --batch: act on the result saved in FILE (--list --format json, or the window's "
        "File menu) instead of searching; no ROOT is given. Each file is checked to be still "
        "the one saved (identity, size, times) and compared in full with the kept file; a file "
        "that is not is refused and named, and the batch goes on. --keep and --keep-rule, when "
        "given, replace the keep folders and the keep rule saved with the result",
        [&o, refuse](const std::string& v) {
          if (v.empty()) refuse("--from needs a file");
          o.from = v;
        });
  flag("--undo",
       "undo the last batch or action (from the journal), touching only what the disk proves "
       "it made; steps that fail are tried again by a later --undo; with --dry-run: print what "
       "it would do; --yes: do not ask",
       [&o] { o.undo = true; });
  flag("--journal",
       "print the journal of actions, steps begun with no outcome included (--format json: as "
       "JSON)",
       [&o] { o.journal = true; });
  value("--keep", "DIR",
        "files under DIR are always kept: never deleted, linked away or shared onto another "
        "file (repeatable); DIR counts through links and bind mounts of it, and must exist",
        [&o, refuse](const std::string& v) {
          if (v.empty()) refuse("--keep needs a folder");
          // Made absolute as the window makes its keep folders and the roots.
          o.keep.keepFolders.push_back(platform::AbsoluteLexical(v));
        });
  value("--keep-rule", "RULE",
        "which file of a group is kept: first (default), oldest, newest, shortest-path or "
        "longest-path",
        [&o, refuse](const std::string& v) {
          // ParseKeepRule writes the rule into o.keep.rule itself; its result only tells whether
          // the word was known.
          if (!engine::ParseKeepRule(v, o.keep.rule))
            refuse("--keep-rule is first, oldest, newest, shortest-path or longest-path, not \"" +
                   v + "\"");
          // Kept apart from the rule because "--keep-rule first" leaves the same rule as giving
          // none. A batch on a saved result needs the difference: KeepForSavedResult takes the
          // saved rule unless one was given.
          o.keepRuleGiven = true;
        });
  flag("-q,--quiet", "no progress line and no summary line", [&o] { o.quiet = true; });
  // Only noted here: reading goes on, so a mistake elsewhere on the line is still returned as the
  // message.
  flag("-h,--help", "show this help", [&o] { o.help = true; });
  flag("--version", "show the version", [&o] { o.version = true; });

  app.description(kDescription);
  app.footer(kFooter);
}

// Reads the shape of argv[1..] as the command line has always been read, for CLI11 to read
// the values: an argument that starts with "-" (not "-" alone) is an option, one that takes a
// value takes the next argument whatever it looks like, "--name=" gives it an empty value, and
// after "--" every argument is a root (`rest`). Returns the first mistake of shape (an unknown
// option, a flag given a value, a value missing at the end), with `args` holding the
// arguments before it, so that a value refused earlier in the line is told first.
std::string Normalise(const CLI::App& app, const std::vector<std::string>& given,
                      std::vector<std::string>& args, std::vector<std::string>& rest) {
  for (size_t k = 0; k < given.size(); ++k) {
    const std::string& arg = given[k];
    if (arg == "--") {
      // Kept out of `args`, because CLI11 would read a folder named "-x" as an option.
      // ParseCommandLine adds these to the roots itself.
      rest.assign(given.begin() + static_cast<std::ptrdiff_t>(k) + 1, given.end());
      break;
    }
    // Plain words, a lone "-" and an empty argument are passed on as roots. The length is tested
    // first, so arg[0] is not read from an empty argument.
    if (arg.size() < 2 || arg[0] != '-') {
      args.push_back(arg);
      continue;
    }
    // Only a long option is split, and at its first "=": "--mask=a=b" gives the name "--mask" and
    // the value "a=b". "-0=x" stays whole and ends up as an unknown option.
    const size_t eq = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, eq);
    // The name has to match a declared one in full, so short flags cannot be bundled: "-qh" is
    // unknown, "-q -h" is not.
    const CLI::Option* opt = app.get_option_no_throw(name);
    if (!opt) return "unknown option \"" + arg + "\"";
    const bool takesValue = opt->get_items_expected_max() != 0;  // a flag expects none
    if (!takesValue) {
      if (eq != std::string::npos) return name + " takes no value";
      args.push_back(arg);
      continue;
    }
    // front() needs at least one long name, so an option that takes a value must not be declared
    // with a short name alone.
    const std::string longName = "--" + opt->get_lnames().front();
    if (eq == std::string::npos && k + 1 == given.size())
      return longName + " needs a value (" + opt->get_option_text() + ")";
    // Moving `k` on uses up the next argument whatever it is: in "--mask -- DIR" the mask is "--"
    // and DIR is an ordinary root, because the loop never sees that "--" as the end of the
    // options.
    const std::string value = eq != std::string::npos ? arg.substr(eq + 1) : given[++k];
    // Joined, CLI11 takes any value as it is ("--mask=--", "--mask=-0"); an empty one it
    // takes only apart.
    if (value.empty()) {
      args.push_back(longName);
      args.push_back(value);
    } else {
      // Joining keeps a value that looks like an option from being read as one: "--mask" followed
      // by "--list" becomes "--mask=--list".
      args.push_back(longName + "=" + value);
    }
  }
  return {};
}

}  // namespace

// Returns an empty string on success, else the message to show. The callbacks write while the line
// is read, so after a mistake `opts` may be partly filled and should not be used.
std::string ParseCommandLine(int argc, char** argv, ConsoleOptions& opts) {
  CLI::App app{"", "tspot"};
  DeclareOptions(app, opts);
  // std::min keeps the start within the array when argc is 0, which gives an empty list.
  const std::vector<std::string> given(argv + std::min(argc, 1), argv + argc);
  std::vector<std::string> args, rest;
  // Held back until the arguments before it have been parsed. In "--format xml --bogus", Normalise
  // stops at "--bogus" with "--format=xml" in `args`, so the parse refuses "xml" first and that is
  // the message returned.
  const std::string mistake = Normalise(app, given, args, rest);
  std::reverse(args.begin(), args.end());  // CLI11 takes them from the back
  try {
    app.parse(args);
  } catch (const OptionError& e) {
    // Caught apart from CLI::ParseError because OptionError is not a CLI11 type; both give their
    // text unchanged.
    return e.what();
  } catch (const CLI::ParseError& e) {
    return e.what();
  }
  if (!mistake.empty()) return mistake;
  if (const auto extras = app.remaining(); !extras.empty())
    return "unknown option \"" + extras.front() + "\"";
  // Has to follow the parse, in which CLI11 assigns opts.roots. The order of the command line is
  // kept, as everything after "--" comes last.
  opts.roots.insert(opts.roots.end(), rest.begin(), rest.end());
  return {};
}

// Nothing is parsed here, so no callback runs and `unused` serves only as something for them to
// refer to. As the declarations are the parser's own, an option added there appears in the help as
// well.
std::string UsageText(size_t columns) {
  ConsoleOptions unused;
  CLI::App app{"", "tspot"};
  DeclareOptions(app, unused);
  app.formatter(std::make_shared<HelpFormatter>(kUsage, columns));
  return app.help();
}

std::string UsageText() {
  return UsageText(HelpColumns());
}

}  // namespace tspot::cli
