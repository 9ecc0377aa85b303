#include "cli/ConsoleReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "actions/ResultLists.h"
#include "cli/ConsoleFrom.h"
#include "cli/ConsoleOptions.h"
#include "cli/ConsoleProgress.h"
#include "cli/ConsoleUndo.h"
#include "cli/FolderReport.h"
#include "cli/InterruptCatch.h"
#include "cli/MissingReport.h"
#include "cli/ReportWriter.h"
#include "cli/TerminalText.h"
#include "engine/GroupListing.h"
#include "engine/Search.h"
#include "tspot/Version.h"

namespace tspot::cli {

bool WantsConsoleReport(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--") return false;
    if (a == "--list" || a == "-h" || a == "--help" || a == "--version" || a == "--undo" ||
        a == "--journal" || a == "--from")
      return true;
  }
  return false;
}

namespace {

int Usage(const std::string& error) {
  std::fprintf(stderr, "tspot: %s\n\n%s", error.c_str(), UsageText().c_str());
  return 2;
}

// Says on standard error what the report leaves out: each path that could not be read, their
// count, and a comparison cut by --compare-first. True when paths could not be read.
bool WarnIncomplete(const engine::SearchResult& eng, int64_t partialLimit) {
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  for (const auto& p : eng.Unreadable)
    std::fprintf(stderr, "tspot: warning: %s: %s\n",
                 (terminal ? TerminalText(p.path) : p.path).c_str(), p.text.c_str());
  if (!eng.Unreadable.empty())
    std::fprintf(stderr, "tspot: warning: %zu %s could not be read: the report is incomplete\n",
                 eng.Unreadable.size(), eng.Unreadable.size() == 1 ? "path" : "paths");
  if (partialLimit >= 0)
    std::fprintf(stderr,
                 "tspot: warning: files were compared over their first %lld bytes only: "
                 "the groups are proposals, not proven copies\n",
                 static_cast<long long>(partialLimit));
  return !eng.Unreadable.empty();
}

// Standard output and standard error flushed and free of errors: else (a message when
// standard error still takes one and) the status of a failure. A closed pipe is such an error:
// SIGPIPE is ignored, so that a batch never dies between two steps of one file.
int CheckedExit(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int err = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "tspot: cannot write to standard output: %s\n", std::strerror(err));
    return status != 0 ? status : 1;
  }
  if (std::fflush(stderr) != 0 || std::ferror(stderr)) return status != 0 ? status : 1;
  return status;
}

// --folders: the search without a report of its groups, then its duplicate folders.
int RunFolderReport(const engine::SearchOptions& search, const ConsoleOptions& opts, bool noRoot,
                    ConsoleProgress& progress, TextPaths paths) {
  progress.onGroup = [](const engine::SearchResult&, size_t) { return true; };
  engine::SearchResult eng;
  if (!noRoot) eng = engine::Search(search, progress);
  progress.EndProgress();
  const engine::FolderGroups found = engine::FindFolderGroups(eng, search);
  const int error = WriteFolderReport(
      {stdout, opts.format, paths, !opts.quiet, opts.null ? stderr : nullptr}, search, eng, found);
  if (error != 0) {
    std::fprintf(stderr, "tspot: cannot write the report: %s\n", std::strerror(error));
    return 1;
  }
  const bool incomplete = WarnIncomplete(eng, eng.PartialLimit);
  return incomplete ? 3 : 0;
}

}  // namespace

int RunConsoleReport(int argc, char** argv) {
  // A reader that goes away (a closed pipe) makes writes fail with EPIPE, which the exit
  // status reports, instead of killing the process in the middle of an action.
  std::signal(SIGPIPE, SIG_IGN);
  ConsoleOptions opts;
  if (std::string err = ParseCommandLine(argc, argv, opts); !err.empty()) return Usage(err);
  if (opts.help) {
    // Longer than the stream's buffer: a failure can come from this write already, and its
    // errno is lost by the time the stream is flushed.
    const std::string text = UsageText();
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
      const int err = errno != 0 ? errno : EIO;
      std::fprintf(stderr, "tspot: cannot write to standard output: %s\n", std::strerror(err));
      return 1;
    }
    return CheckedExit(0);
  }
  if (opts.version) {
    std::printf("tspot (%s) %s\n", version::kProduct, version::kVersion);
    return CheckedExit(0);
  }
  if (opts.undo || opts.journal) {
    if (opts.undo && opts.journal) return Usage("--undo and --journal go alone");
    if (opts.list || !opts.roots.empty() || opts.batch.mode != actions::BatchMode::None ||
        opts.batch.trash || !opts.from.empty())
      return Usage(std::string(opts.undo ? "--undo" : "--journal") +
                   " takes no folder, --list, --batch or --from");
    if (opts.journal && (opts.batch.yes || opts.batch.dryRun))
      return Usage("--yes and --dry-run go with --batch or --undo");
    if (opts.journal)
      return CheckedExit(PrintJournal(opts.format == OutputFormat::kJson, stdout, stderr));
    return CheckedExit(RunConsoleUndo(opts.batch.dryRun, opts.batch.yes,
                                      {stdin, stdout, stderr, ::isatty(STDIN_FILENO) == 1}));
  }
  if (!opts.from.empty()) {
    // A batch on a saved result: nothing is searched, so nothing that shapes a search applies.
    if (opts.batch.mode == actions::BatchMode::None)
      return Usage("--from FILE needs --batch MODE: it acts on the saved result");
    if (opts.list || !opts.roots.empty() || !opts.open.empty())
      return Usage(
          "--from acts on a saved result without searching: it takes no folder, --list "
          "or --open");
    if (ReportOptionsJson(opts.search) != ReportOptionsJson(ConsoleOptions::DefaultSearch()) ||
        opts.format != OutputFormat::kText || opts.null)
      return Usage(
          "--from acts on the search saved in FILE: search and report options do not "
          "go with it (only --batch, --yes, --dry-run, --trash, --keep, --keep-rule)");
    FromRequest request{opts.from, opts.batch, opts.keep, !opts.keep.keepFolders.empty(),
                        opts.keepRuleGiven};
    return CheckedExit(
        RunBatchFromSavedResult(request, {stdin, stdout, stderr, ::isatty(STDIN_FILENO) == 1}));
  }
  if (!opts.open.empty()) return Usage("--open opens the window: it goes without --list");
  if (!opts.list) return Usage("the console report needs --list");
  if (opts.roots.empty()) return Usage("no folder to search");
  if (opts.batch.mode == actions::BatchMode::None &&
      (opts.batch.yes || opts.batch.dryRun || opts.batch.trash))
    return Usage("--yes, --dry-run and --trash go with --batch");
  if (opts.null && opts.format != OutputFormat::kText) return Usage("-0 goes with the text report");
  if (opts.folders && opts.batch.mode != actions::BatchMode::None)
    return Usage("--folders goes without --batch (the window deletes duplicate folders)");
  if (opts.search.MinSize >= 0 && opts.search.MaxSize >= 0 &&
      opts.search.MinSize > opts.search.MaxSize)
    return Usage("--min-size is larger than --max-size: no file could be found");
  // A keep folder that cannot be found would protect nothing: the run stops before it starts.
  if (std::string err = opts.keep.Resolve(); !err.empty()) return Usage(err);

  // Each argument is one folder, whatever bytes it holds (";" and line breaks included).
  std::vector<std::string> roots;
  for (const std::string& root : opts.roots) {
    struct stat st;
    if (::stat(root.c_str(), &st) != 0) {
      std::fprintf(stderr, "tspot: warning: %s: %s\n", root.c_str(), std::strerror(errno));
    } else if (!S_ISDIR(st.st_mode)) {
      std::fprintf(stderr, "tspot: warning: %s: not a folder\n", root.c_str());
    } else {
      roots.push_back(root);
    }
  }

  engine::SearchOptions search = opts.search;
  search.Roots = roots;
  search.Keep = opts.keep;
  if (!search.Reference.empty()) {
    // Without a reference folder to look in, every file would be called missing.
    struct stat st;
    if (::stat(search.Reference.c_str(), &st) != 0)
      return Usage("--missing-from: " + search.Reference + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
      return Usage("--missing-from: " + search.Reference + ": not a folder");
    if (opts.batch.mode != actions::BatchMode::None)
      return Usage("--missing-from lists files: it goes without --batch");
    if (search.AcrossRoots) return Usage("--across goes without --missing-from");
    return CheckedExit(RunMissingReport(opts, search));
  }
  const engine::CompareOptions compare = engine::ReadCompareOptions(search);
  ConsoleProgress progress(!opts.quiet && ::isatty(STDERR_FILENO));
  // A terminal gets names it cannot be fooled by; a pipe or a file gets the bytes as they are.
  const TextPaths paths = opts.null                      ? TextPaths::kNull
                          : ::isatty(STDOUT_FILENO) == 1 ? TextPaths::kTerminal
                                                         : TextPaths::kLines;
  if (opts.folders)
    return CheckedExit(RunFolderReport(search, opts, roots.empty(), progress, paths));
  ReportWriter writer(stdout, opts.format, !opts.quiet, paths, opts.null ? stderr : stdout);
  writer.Begin(search);
  // Each group is listed (as selecting its row in the window would) and printed as soon as it
  // is found, while the workers compare the runs that follow. A group as found is taken
  // without another look at its files.
  // A report that cannot be written stops the search: nobody would see the rest.
  progress.onGroup = [&](const engine::SearchResult& found, size_t group) {
    const engine::GroupListing listing =
        engine::ListGroup(found, found.EntriesOfGroup(group).front(), compare, /*asFound=*/true);
    std::vector<int> rows = listing.entries;
    actions::SortByPath(found.FileRecords, rows);
    writer.Group(found, rows);
    return writer.Error() == 0;
  };
  engine::SearchResult eng;
  {
    // Ctrl+C and SIGTERM cancel the search as the window's Cancel does, through `progress`.
    InterruptCatch interrupt;
    if (!roots.empty()) eng = engine::Search(search, progress);
  }
  progress.EndProgress();
  writer.End(eng);
  if (const int signal = InterruptCatch::Caught(); signal != 0) {
    // No batch acts on a search the user stopped.
    std::fprintf(stderr, "tspot: %s: the search was cancelled%s%s\n",
                 signal == SIGINT ? "interrupted" : "terminated",
                 eng.GroupsRecorded > 0 ? " (the groups above were found until then)" : "",
                 search.UseCache ? "; the digests of the files read whole are kept in the "
                                   "contents cache, so that the next search of these folders "
                                   "reads only what is left"
                                 : "");
    return CheckedExit(InterruptCatch::ExitStatus(signal));
  }
  if (writer.Error() != 0) {
    // No batch acts on groups whose report nobody could read.
    std::fprintf(stderr, "tspot: cannot write the report: %s\n", std::strerror(writer.Error()));
    return 1;
  }
  const bool incomplete = WarnIncomplete(eng, writer.PartialLimit());
  if (opts.batch.mode != actions::BatchMode::None) {
    // The batch lists each group again just before acting on it: from the files as they are.
    actions::ResultLists lists(eng);
    lists.compare = compare;
    lists.ShowGroups();
    // JSON and -0 keep standard output exact: the batch's lines then go to standard error.
    std::FILE* out = opts.format == OutputFormat::kJson || opts.null ? stderr : stdout;
    const int status =
        RunConsoleBatch(eng, lists, opts.batch, {stdin, out, stderr, ::isatty(STDIN_FILENO) == 1});
    if (status != 0) return CheckedExit(status);
  }
  return CheckedExit(incomplete ? 3 : 0);
}

}  // namespace tspot::cli
