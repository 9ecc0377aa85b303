#include "cli/ConsoleReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/ConsoleHost.h"
#include "cli/ConsoleOptions.h"
#include "cli/ReportWriter.h"
#include "engine/GroupFinder.h"
#include "engine/SearchDriver.h"
#include "tspot/Version.h"

namespace tspot::cli {

bool WantsConsoleReport(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--") return false;
    if (a == "--list" || a == "-h" || a == "--help" || a == "--version") return true;
  }
  return false;
}

namespace {

int Usage(const std::string& error) {
  std::fprintf(stderr, "tspot: %s\n\n%s", error.c_str(), UsageText().c_str());
  return 2;
}

// Standard output flushed and free of errors: else a message and the status of a failure.
int CheckedExit(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int err = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "tspot: cannot write to standard output: %s\n", std::strerror(err));
    return status != 0 ? status : 1;
  }
  return status;
}

}  // namespace

int RunConsoleReport(int argc, char** argv) {
  ConsoleOptions opts;
  if (std::string err = ParseCommandLine(argc, argv, opts); !err.empty()) return Usage(err);
  if (opts.help) {
    std::fputs(UsageText().c_str(), stdout);
    return CheckedExit(0);
  }
  if (opts.version) {
    std::printf("tspot (%s) %s\n", version::kProduct, version::kVersion);
    return CheckedExit(0);
  }
  if (!opts.list) return Usage("the console report needs --list");
  if (opts.roots.empty()) return Usage("no folder to search");
  if (opts.batch.mode == actions::BatchMode::None &&
      (opts.batch.yes || opts.batch.dryRun || opts.batch.trash))
    return Usage("--yes, --dry-run and --trash go with --batch");

  // The engine takes its roots as one text separated by ";"; a folder whose name holds ";"
  // cannot be passed through it.
  std::string directories;
  for (const std::string& root : opts.roots) {
    struct stat st;
    if (root.find(';') != std::string::npos) {
      std::fprintf(stderr, "tspot: warning: %s: a folder name holding \";\" cannot be searched\n",
                   root.c_str());
    } else if (::stat(root.c_str(), &st) != 0) {
      std::fprintf(stderr, "tspot: warning: %s: %s\n", root.c_str(), std::strerror(errno));
    } else if (!S_ISDIR(st.st_mode)) {
      std::fprintf(stderr, "tspot: warning: %s: not a folder\n", root.c_str());
    } else {
      if (!directories.empty()) directories += ';';
      directories += root;
    }
  }

  engine::TEngine eng;
  ConsoleHost host(eng, !opts.quiet && ::isatty(STDERR_FILENO));
  host.opts = opts.search;
  host.opts.Directory = directories;
  ReportWriter writer(stdout, opts.format, !opts.quiet);
  writer.Begin();
  // Each group is listed (as selecting its row in the window would) and printed as soon as it
  // is found, while the workers compare the runs that follow.
  // A report that cannot be written stops the search: nobody would see the rest.
  host.onListed = [&](int row) {
    writer.Group(eng, host.groups[static_cast<size_t>(row)].caption, host.equalFiles);
    if (writer.Error() != 0) eng.bCancel = true;
  };
  if (!directories.empty()) engine::SearchActionExecute(eng, host);
  if (writer.Error() == 0) host.ListPending();
  host.EndProgress();
  writer.End(eng);
  if (writer.Error() != 0) {
    // No batch acts on groups whose report nobody could read.
    std::fprintf(stderr, "tspot: cannot write the report: %s\n", std::strerror(writer.Error()));
    return 1;
  }
  if (opts.batch.mode != actions::BatchMode::None) {
    // JSON stays valid on standard output: the batch's lines then go to standard error.
    std::FILE* out = opts.format == OutputFormat::kJson ? stderr : stdout;
    return CheckedExit(
        RunConsoleBatch(eng, host, opts.batch, {stdin, out, stderr, ::isatty(STDIN_FILENO) == 1}));
  }
  return CheckedExit(0);
}

}  // namespace tspot::cli
