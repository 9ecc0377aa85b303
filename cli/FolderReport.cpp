/*
 * Prints the result of a folder search on a stream as text, NUL-ended paths or JSON. The report is
 * first built whole as one string, by TextReport or JsonReport, then written and flushed, so that
 * one error number can stand for the outcome. The summary is made once and goes into the JSON,
 * behind the text, or to a stream of its own. The terminal form escapes its paths; the other text
 * forms carry them byte for byte.
 */
#include "cli/FolderReport.h"

#include <cerrno>
#include <string>

#include "cli/TerminalText.h"
#include "platform/JsonText.h"

namespace tspot::cli {

namespace {

constexpr platform::JsonLayout kOnALine{", ", ": ", -1};
constexpr platform::JsonLayout kPathsOnLines{", ", ": ", 4};

std::string TextOf(const std::string& path, TextPaths paths) {
  return paths == TextPaths::kTerminal ? TerminalText(path) : path;
}

std::string TextReport(const engine::FolderGroups& found, TextPaths paths) {
  std::string text;
  if (paths == TextPaths::kNull) {
    // Exact paths for programs: each group's paths, then an empty path.
    for (const engine::FolderGroup& g : found.groups) {
      // Two groups a/, b/ and c/, d/ become a/ NUL b/ NUL NUL c/ NUL d/ NUL NUL. A path is not
      // empty, so a doubled NUL marks the end of a group.
      for (const std::string& f : g.folders) {
        text += f;
        text += '\0';
      }
      text += '\0';
    }
    // The contained pairs are left out: in this form they would read as further groups.
    return text;
  }
  // Shared by both sections, so that a blank line stands between blocks but not at the top, even
  // when there are no groups and the contained folders come first.
  bool first = true;
  for (const engine::FolderGroup& g : found.groups) {
    if (!first) text += '\n';
    first = false;
    for (const std::string& f : g.folders) text += TextOf(f, paths) + "\n";
  }
  if (!found.contained.empty()) {
    if (!first) text += '\n';
    first = false;
    text += "Contained in other folders (each folder's files all have copies in the second):\n";
    for (const engine::ContainedFolder& c : found.contained) {
      text += '\n';
      text += TextOf(c.folder, paths);
      text += "\n  in ";
      text += TextOf(c.in, paths);
      text += '\n';
    }
  }
  return text;
}

// The outer object is laid out by hand and JsonWrite adds the inner values. ReadReport refuses
// this document although it bears the same format name, as it has "folders" where a saved result
// needs "groups".
std::string JsonReport(const engine::SearchOptions& opts, const engine::SearchResult& eng,
                       const engine::FolderGroups& found, const std::string& summary) {
  std::string text = "{\"format\": ";
  text += platform::JsonString(kReportFormat);
  text += ", \"version\": " + std::to_string(kReportVersion) + ",\n\"options\": ";
  nlohmann::ordered_json options = ReportOptionsJson(opts);
  options["folders"] = true;
  platform::JsonWrite(text, options, kOnALine);
  text += ",\n\"folders\": [";
  for (size_t k = 0; k < found.groups.size(); ++k) {
    const engine::FolderGroup& g = found.groups[k];
    text += k > 0 ? ",\n  " : "\n  ";
    platform::JsonWrite(
        text, {{"number", k + 1}, {"files", g.files}, {"size", g.bytes}, {"paths", g.folders}},
        kPathsOnLines);
  }
  text += found.groups.empty() ? "],\n\"contained_in\": [" : "\n],\n\"contained_in\": [";
  for (size_t k = 0; k < found.contained.size(); ++k) {
    const engine::ContainedFolder& c = found.contained[k];
    text += k > 0 ? ",\n  " : "\n  ";
    platform::JsonWrite(text,
                        {{"folder", c.folder}, {"in", c.in}, {"files", c.files}, {"size", c.bytes}},
                        kOnALine);
  }
  text += found.contained.empty() ? "],\n\"summary\": " : "\n],\n\"summary\": ";
  size_t folders = 0;
  for (const engine::FolderGroup& g : found.groups) folders += g.folders.size();
  const nlohmann::ordered_json totals = {
      {"groups", found.groups.size()},
      {"folders", folders},
      {"contained", found.contained.size()},
      {"contained_cut", found.containedCut},
      {"complete", found.complete},
      {"compared_bytes",
       eng.PartialLimit >= 0 ? nlohmann::ordered_json(eng.PartialLimit) : nullptr},
      {"by_digest_groups", eng.DigestGroupCount},
      {"unreadable", eng.Unreadable.size()},
      {"text", summary}};
  platform::JsonWrite(text, totals, kOnALine);
  text += ",\n\"unreadable\": [";
  for (size_t k = 0; k < eng.Unreadable.size(); ++k) {
    text += k > 0 ? ",\n  " : "\n  ";
    platform::JsonWrite(text, {{"path", eng.Unreadable[k].path}, {"error", eng.Unreadable[k].text}},
                        kOnALine);
  }
  text += eng.Unreadable.empty() ? "]}\n" : "\n]}\n";
  return text;
}

int Put(std::FILE* out, const std::string& text) {
  // A short fwrite need not set errno. Clearing it first keeps an older value from being reported,
  // and EIO stands in when none is set, so a failure never returns 0.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) return errno != 0 ? errno : EIO;
  return 0;
}

}  // namespace

int WriteFolderReport(const FolderReportOutput& to, const engine::SearchOptions& opts,
                      const engine::SearchResult& eng, const engine::FolderGroups& found) {
  std::string summary = engine::FolderSummaryText(found);
  if (!eng.Unreadable.empty()) {
    summary += ", ";
    summary += std::to_string(eng.Unreadable.size()) + " unreadable";
  }
  int error = 0;
  if (to.format == OutputFormat::kJson) {
    error = Put(to.out, JsonReport(opts, eng, found, summary));
  } else {
    std::string text = TextReport(found, to.paths);
    std::FILE* summaryOut = to.summaryOut ? to.summaryOut : to.out;
    if (to.summary && summaryOut == to.out) {
      if (!text.empty()) text += '\n';
      text += summary + "\n";
    }
    error = Put(to.out, text);
    if (to.summary && summaryOut != to.out) {
      std::fputs((summary + "\n").c_str(), summaryOut);
      std::fflush(summaryOut);
    }
  }
  // The text may still sit in the stream's buffer, so a full disk can show up as late as this
  // flush.
  if (error == 0 && (std::fflush(to.out) != 0 || std::ferror(to.out)))
    error = errno != 0 ? errno : EIO;
  return error;
}

}  // namespace tspot::cli
