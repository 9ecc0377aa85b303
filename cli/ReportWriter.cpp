/*
 * Turns a search result into text or one JSON document, written piece by piece. Begin opens the
 * JSON object and its groups array, Group adds one element, and End closes the array and appends
 * the totals and unreadable paths, so the calls must come in that order; for text, Begin does
 * nothing. The count of groups decides separators and numbers, and the smallest cut met by Group
 * is carried into the summary. Output to the main stream goes through Write, which falls silent
 * after its first error.
 */
#include "cli/ReportWriter.h"

#include <algorithm>
#include <cerrno>

#include "cli/TerminalText.h"
#include "engine/GroupFinder.h"
#include "engine/Reclaimable.h"
#include "platform/JsonText.h"

namespace tspot::cli {

// The report's JSON: members spaced as in {"a": 1, "b": 2}; a group's files one a line.
constexpr platform::JsonLayout kOnALine{", ", ": ", -1};
constexpr platform::JsonLayout kFilesOnLines{", ", ": ", 4};

const char* KindName(int kind) {
  switch (kind) {
    case engine::kShortcut:
      return "shortcut";
    case engine::kSymlink:
      return "symlink";
    case engine::kHardLink:
      return "hardlink";
    default:
      return "plain";
  }
}

// Clearing errno first keeps an older failure's code from being reported; EIO stands in when a
// short write sets none.
void ReportWriter::Write(const std::string& s) {
  if (error_ != 0) return;
  errno = 0;
  if (std::fwrite(s.data(), 1, s.size(), out_) != s.size()) error_ = errno != 0 ? errno : EIO;
}

nlohmann::ordered_json ReportOptionsJson(const engine::SearchOptions& o) {
  const auto bound = [](int64_t v) { return v >= 0 ? nlohmann::ordered_json(v) : nullptr; };
  return {{"roots", o.Roots},
          {"mask", o.MaskPatterns},
          {"subdirectories", o.SubDirectories},
          {"check_links", !o.LeaveLinksUnexamined},
          {"ignore_links", o.IgnoreLinks},
          {"include_empty", o.IncludeEmpty},
          {"same_name", o.SameName},
          {"compare_first_mib", o.CompareFirstMib},
          {"cache", o.UseCache},
          {"hidden", o.IncludeHidden},
          {"min_size", bound(o.MinSize)},
          {"max_size", bound(o.MaxSize)},
          {"exclude", o.ExcludeFolders},
          {"across", o.AcrossRoots},
          {"keep_folders", o.Keep.keepFolders},
          {"keep_rule", engine::KeepRuleName(o.Keep.rule)}};
}

nlohmann::ordered_json ReportFileJson(const engine::FileRecord& f) {
  // Without a valid identity, dev and ino are written as null, so no number in the report can pass
  // for a real one.
  const bool known = f.Id.valid();
  return {{"path", f.Path()},
          {"kind", KindName(f.Kind())},
          {"target", f.Target()},
          {"size", f.Size},
          {"dev", known ? nlohmann::ordered_json(static_cast<uint64_t>(f.Id.dev)) : nullptr},
          {"ino", known ? nlohmann::ordered_json(static_cast<uint64_t>(f.Id.ino)) : nullptr},
          {"mtime_ns", f.MTime},
          {"ctime_ns", f.CTime}};
}

void ReportWriter::Begin(const engine::SearchOptions& opts) {
  if (format_ != OutputFormat::kJson) return;
  std::string text = "{\"format\": ";
  text += platform::JsonString(kReportFormat);
  text += ", \"version\": " + std::to_string(kReportVersion) + ",\n\"options\": ";
  platform::JsonWrite(text, ReportOptionsJson(opts), kOnALine);
  text += ",\n\"groups\": [";
  Write(text);
}

void ReportWriter::Group(const engine::SearchResult& eng, const std::vector<int>& entries) {
  // Returning before the count rises keeps the numbers free of gaps, and front() below needs an
  // entry.
  if (entries.empty()) return;
  const auto& list = eng.FileRecords;
  // The bytes from the start over which the group's files were found equal; -1 unknown.
  const int64_t size = list[static_cast<size_t>(entries.front())].Size;
  const int64_t limit = eng.PartialLimit;
  // With a limit of 1048576, a size of 5000000 is cut and compared becomes 1048576, while a size
  // of 1000 is not cut and gives 1000. An unknown size counts as cut; with a negative limit
  // nothing does, and an unknown size then stays -1, which JSON shows as null.
  const bool cut = limit >= 0 && (size < 0 || size > limit);
  const int64_t compared = cut ? limit : size;
  // partial_ starts at -1, which a plain minimum would never leave, so that case is tested apart.
  if (cut && (partial_ < 0 || limit < partial_)) partial_ = limit;
  // Found equal by digests taken from the contents cache, not by bytes compared now.
  const bool byDigest = std::any_of(entries.begin(), entries.end(), [&](int i) {
    // An entry beyond GroupOf, or one with a negative row, counts as not found by digest; a single
    // flagged entry marks the whole group.
    const int row =
        static_cast<size_t>(i) < eng.GroupOf.size() ? eng.GroupOf[static_cast<size_t>(i)] : -1;
    return row >= 0 && static_cast<size_t>(row) < eng.GroupByDigest.size() &&
           eng.GroupByDigest[static_cast<size_t>(row)] != 0;
  });
  if (format_ == OutputFormat::kText) {
    std::string block;
    if (paths_ == TextPaths::kNull) {
      for (int i : entries) {
        block += list[static_cast<size_t>(i)].Path();
        block += '\0';
      }
      block += '\0';
    } else {
      // The blank line goes before each group but the first, so none trails the last.
      if (groups_ > 0) block += '\n';
      for (int i : entries) {
        const std::string& path = list[static_cast<size_t>(i)].Path();
        block += paths_ == TextPaths::kTerminal ? TerminalText(path) : path;
        block += '\n';
      }
    }
    Write(block);
  } else {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (int i : entries) {
      const engine::FileRecord& f = list[static_cast<size_t>(i)];
      files.push_back(ReportFileJson(f));
    }
    const nlohmann::ordered_json group = {
        {"number", groups_ + 1},
        {"size", size},
        {"compared_bytes", compared >= 0 ? nlohmann::ordered_json(compared) : nullptr},
        {"by_digest", byDigest},
        {"files", std::move(files)}};
    // The comma leads, since it is not known here whether another group follows.
    std::string g = groups_ > 0 ? ",\n  " : "\n  ";
    platform::JsonWrite(g, group, kFilesOnLines);
    Write(g);
  }
  ++groups_;
}

void ReportWriter::End(const engine::SearchResult& eng) {
  const std::string summary = engine::SummaryText(eng, partial_);
  if (format_ == OutputFormat::kText) {
    // The summary adds up every file's size; the second line says what removing the copies
    // would actually free.
    const std::string lines = summary + "\n" + engine::ReclaimableText(eng.ReclaimableBytes) + "\n";
    if (summary_ && summaryOut_ != out_) {
      std::fputs(lines.c_str(), summaryOut_);
      std::fflush(summaryOut_);
    } else if (summary_) {
      Write((groups_ > 0 ? "\n" : "") + lines);
    }
  } else {
    std::string text = std::string(groups_ > 0 ? "\n" : "") + "],\n\"summary\": ";
    // The counts and byte totals come from the search result, not from the groups passed to Group;
    // only compared_bytes is gathered by this writer.
    const nlohmann::ordered_json totals = {
        {"groups", eng.GroupsRecorded},
        {"files", eng.FilesInGroups},
        {"first_bytes", eng.FirstFilesBytes},
        {"further_bytes", eng.FurtherFilesBytes},
        {"reclaimable", eng.ReclaimableBytes},
        {"compared_bytes", partial_ >= 0 ? nlohmann::ordered_json(partial_) : nullptr},
        {"by_digest_groups", eng.DigestGroupCount},
        {"unreadable", eng.Unreadable.size()},
        {"text", summary}};
    platform::JsonWrite(text, totals, kOnALine);
    text += ",\n\"unreadable\": [";
    for (size_t k = 0; k < eng.Unreadable.size(); ++k) {
      text += k > 0 ? ",\n  " : "\n  ";
      platform::JsonWrite(
          text, {{"path", eng.Unreadable[k].path}, {"error", eng.Unreadable[k].text}}, kOnALine);
    }
    text += eng.Unreadable.empty() ? "]}\n" : "\n]}\n";
    Write(text);
  }
  // Writes may have reached only the stream's buffer, so a full disk can first show at this flush.
  // An error already recorded is kept.
  if (error_ == 0 && (std::fflush(out_) != 0 || std::ferror(out_)))
    error_ = errno != 0 ? errno : EIO;
}

}  // namespace tspot::cli
