#include "cli/ReportWriter.h"

#include <algorithm>
#include <cerrno>

#include "cli/TerminalText.h"
#include "engine/GroupFinder.h"
#include "engine/Reclaimable.h"
#include "platform/JsonText.h"

namespace tspot::cli {

using platform::JsonString;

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

void ReportWriter::Write(const std::string& s) {
  if (error_ != 0) return;
  errno = 0;
  if (std::fwrite(s.data(), 1, s.size(), out_) != s.size()) error_ = errno != 0 ? errno : EIO;
}

void ReportWriter::Begin() {
  if (format_ == OutputFormat::kJson) Write("{\"groups\": [");
}

void ReportWriter::Group(const engine::SearchResult& eng, const std::vector<int>& entries) {
  if (entries.empty()) return;
  const auto& list = eng.FileList;
  // The bytes from the start over which the group's files were found equal; -1 unknown.
  const int64_t size = list[static_cast<size_t>(entries.front())].Size;
  const int64_t limit = eng.PartialLimit;
  const bool cut = limit >= 0 && (size < 0 || size > limit);
  const int64_t compared = cut ? limit : size;
  if (cut && (partial_ < 0 || limit < partial_)) partial_ = limit;
  // Found equal by digests taken from the contents cache, not by bytes compared now.
  const bool byDigest = std::any_of(entries.begin(), entries.end(), [&](int i) {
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
      if (groups_ > 0) block += '\n';
      for (int i : entries) {
        const std::string& path = list[static_cast<size_t>(i)].Path();
        block += paths_ == TextPaths::kTerminal ? TerminalText(path) : path;
        block += '\n';
      }
    }
    Write(block);
  } else {
    std::string g = groups_ > 0 ? ",\n" : "\n";
    g += "  {\"number\": " + std::to_string(groups_ + 1) + ", \"size\": " + std::to_string(size) +
         ", \"compared_bytes\": " +
         (compared >= 0 ? std::to_string(compared) : std::string("null")) +
         ", \"by_digest\": " + (byDigest ? "true" : "false") + ", \"files\": [";
    for (size_t k = 0; k < entries.size(); ++k) {
      const engine::FINFO& f = list[static_cast<size_t>(entries[k])];
      g += k > 0 ? ",\n    " : "\n    ";
      g += "{\"path\": " + JsonString(f.Path()) + ", \"kind\": \"" + KindName(f.Kind()) +
           "\", \"target\": " + JsonString(f.Target()) + "}";
    }
    g += "]}";
    Write(g);
  }
  ++groups_;
}

void ReportWriter::End(const engine::SearchResult& eng) {
  const std::string summary = engine::SummaryText(eng, partial_);
  if (format_ == OutputFormat::kText) {
    // The summary adds up every file's size; the second line says what removing the copies
    // would actually free.
    const std::string lines = summary + "\n" + engine::ReclaimableText(eng.nReclaimable) + "\n";
    if (summary_ && summaryOut_ != out_) {
      std::fputs(lines.c_str(), summaryOut_);
      std::fflush(summaryOut_);
    } else if (summary_) {
      Write((groups_ > 0 ? "\n" : "") + lines);
    }
  } else {
    std::string unreadable;
    for (const auto& p : eng.Unreadable)
      unreadable += std::string(unreadable.empty() ? "\n  " : ",\n  ") +
                    "{\"path\": " + JsonString(p.path) + ", \"error\": " + JsonString(p.text) + "}";
    if (!unreadable.empty()) unreadable += "\n";
    Write(std::string(groups_ > 0 ? "\n" : "") + "],\n\"summary\": {\"groups\": " +
          std::to_string(eng.nGroups) + ", \"files\": " + std::to_string(eng.nFiles) +
          ", \"first_bytes\": " + std::to_string(eng.nFirst) +
          ", \"further_bytes\": " + std::to_string(eng.nSecond) +
          ", \"reclaimable\": " + std::to_string(eng.nReclaimable) + ", \"compared_bytes\": " +
          (partial_ >= 0 ? std::to_string(partial_) : std::string("null")) +
          ", \"by_digest_groups\": " + std::to_string(eng.nByDigest) +
          ", \"unreadable\": " + std::to_string(eng.Unreadable.size()) +
          ", \"text\": " + JsonString(summary) + "},\n\"unreadable\": [" + unreadable + "]}\n");
  }
  if (error_ == 0 && (std::fflush(out_) != 0 || std::ferror(out_)))
    error_ = errno != 0 ? errno : EIO;
}

}  // namespace tspot::cli
