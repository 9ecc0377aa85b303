/*
 * Searches the roots against a reference folder and lists the files whose contents the reference
 * lacks. RunMissingReport runs the search and hands its result to WriteMissingList, which sorts
 * the rows by path and writes them as JSON or as plain paths through Output. Once the listing is
 * out, the unreadable paths are named on standard error and decide between the exit statuses 0 and
 * 3.
 */
#include "cli/MissingReport.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "actions/ResultLists.h"
#include "cli/ConsoleProgress.h"
#include "cli/ReportWriter.h"
#include "cli/TerminalText.h"
#include "engine/MissingFiles.h"
#include "engine/Search.h"
#include "platform/JsonText.h"

namespace tspot::cli {

namespace {

constexpr platform::JsonLayout kOnALine{", ", ": ", -1};

// The folders as the summary names them: each as given, escaped on a terminal.
std::string FolderText(const std::vector<std::string>& folders, bool terminal) {
  std::string text;
  for (const std::string& f : folders) {
    if (!text.empty()) text += ", ";
    text += terminal ? TerminalText(f) : f;
  }
  return text;
}

// Keeps the first write error: after it, further writes do nothing and Finish returns it. Callers
// can thus write without checks, as long as they end with Finish, which also finds errors that
// show up when the buffer is flushed.
class Output {
 public:
  explicit Output(std::FILE* out) : out_(out) {}
  void Write(const std::string& s) {
    if (error_ != 0) return;
    errno = 0;
    if (std::fwrite(s.data(), 1, s.size(), out_) != s.size()) error_ = errno != 0 ? errno : EIO;
  }
  int Finish() {
    if (error_ == 0 && (std::fflush(out_) != 0 || std::ferror(out_)))
      error_ = errno != 0 ? errno : EIO;
    return error_;
  }

 private:
  std::FILE* out_;
  int error_ = 0;
};

}  // namespace

int WriteMissingList(std::FILE* out, std::FILE* summaryOut, const ConsoleOptions& opts,
                     const engine::SearchOptions& search, const engine::SearchResult& eng) {
  // A sorted copy, as the search result is const and keeps its own order.
  std::vector<int> rows = eng.Missing;
  actions::SortByPath(eng.FileRecords, rows);
  // With -0 the paths stay exact even on a terminal, since a program is expected to read them.
  const bool terminal = ::isatty(::fileno(out)) == 1 && !opts.null;
  const bool summaryTerminal = ::isatty(::fileno(summaryOut)) == 1;
  Output o(out);
  if (opts.format == OutputFormat::kJson) {
    std::string text = "{\"format\": ";
    text += platform::JsonString(kMissingFormat);
    text += ", \"version\": " + std::to_string(kMissingVersion) + ",\n\"options\": ";
    nlohmann::ordered_json options = ReportOptionsJson(search);
    options["missing_from"] = search.Reference;
    platform::JsonWrite(text, options, kOnALine);
    text += ",\n\"missing\": [";
    for (size_t k = 0; k < rows.size(); ++k) {
      text += k > 0 ? ",\n  " : "\n  ";
      platform::JsonWrite(text, ReportFileJson(eng.FileRecords[static_cast<size_t>(rows[k])]),
                          kOnALine);
    }
    text += rows.empty() ? "],\n\"summary\": " : "\n],\n\"summary\": ";
    const nlohmann::ordered_json summary = {
        {"files", eng.RootFileCount},
        {"missing", eng.Missing.size()},
        {"missing_bytes", eng.MissingBytes},
        {"contained", engine::ContainedInReference(eng)},
        {"unreadable", eng.Unreadable.size()},
        {"text", engine::MissingSummaryText(eng, FolderText(opts.roots, false), search.Reference)}};
    platform::JsonWrite(text, summary, kOnALine);
    text += ",\n\"unreadable\": [";
    for (size_t k = 0; k < eng.Unreadable.size(); ++k) {
      text += k > 0 ? ",\n  " : "\n  ";
      platform::JsonWrite(
          text, {{"path", eng.Unreadable[k].path}, {"error", eng.Unreadable[k].text}}, kOnALine);
    }
    text += eng.Unreadable.empty() ? "]}\n" : "\n]}\n";
    o.Write(text);
    return o.Finish();
  }

  std::string block;
  for (int e : rows) {
    const std::string path = eng.FileRecords[static_cast<size_t>(e)].Path();
    block += terminal ? TerminalText(path) : path;
    block += opts.null ? '\0' : '\n';
    // Long listings go out in pieces of 64 KiB or slightly more, so the text is not held whole in
    // memory.
    if (block.size() >= 65536) {
      o.Write(block);
      block.clear();
    }
  }
  o.Write(block);
  if (!opts.quiet) {
    // The folder names are escaped for the stream the summary goes to: with paths piped to a
    // program and the summary on a terminal, the summary alone is escaped.
    const bool apart = summaryOut != out;
    const std::string line =
        engine::MissingSummaryText(
            eng, FolderText(opts.roots, apart ? summaryTerminal : terminal),
            FolderText({search.Reference}, apart ? summaryTerminal : terminal)) +
        "\n";
    if (apart) {
      std::fputs(line.c_str(), summaryOut);
      std::fflush(summaryOut);
    } else {
      // The blank line parts the summary from the paths, so an empty listing has none.
      o.Write((rows.empty() ? "" : "\n") + line);
    }
  }
  return o.Finish();
}

int RunMissingReport(const ConsoleOptions& opts, const engine::SearchOptions& search) {
  ConsoleProgress progress(!opts.quiet && ::isatty(STDERR_FILENO));
  engine::SearchResult eng;
  // Without roots the search is skipped, and the empty result is still listed, so that JSON output
  // stays a whole document.
  if (!search.Roots.empty()) eng = engine::Search(search, progress);
  progress.EndProgress();
  if (search.Roots.empty()) eng.ReferenceSearch = true;  // no root: nothing under them
  // With -0 the summary goes to standard error, which leaves standard output to the paths. A
  // failed write returns 1 at once, ahead of the warnings and of status 3.
  if (const int err = WriteMissingList(stdout, opts.null ? stderr : stdout, opts, search, eng);
      err != 0) {
    std::fprintf(stderr, "tspot: cannot write the listing: %s\n", std::strerror(err));
    return 1;
  }
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  for (const auto& p : eng.Unreadable)
    std::fprintf(stderr, "tspot: warning: %s: %s\n",
                 (terminal ? TerminalText(p.path) : p.path).c_str(), p.text.c_str());
  if (!eng.Unreadable.empty()) {
    std::fprintf(stderr, "tspot: warning: %zu %s could not be read: the listing is incomplete\n",
                 eng.Unreadable.size(), eng.Unreadable.size() == 1 ? "path" : "paths");
    return 3;
  }
  return 0;
}

}  // namespace tspot::cli
