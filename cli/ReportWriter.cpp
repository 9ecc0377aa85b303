#include "cli/ReportWriter.h"

#include <cerrno>

#include "cli/JsonText.h"
#include "engine/GroupFinder.h"

namespace tspot::cli {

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

void ReportWriter::Group(const engine::TEngine& eng, int caption, const std::vector<int>& entries) {
  if (entries.empty()) return;
  const auto& list = eng.FileList;
  if (format_ == OutputFormat::kText) {
    std::string block = groups_ > 0 ? "\n" : "";
    for (int i : entries) {
      block += list[static_cast<size_t>(i)].Path();
      block += '\n';
    }
    Write(block);
  } else {
    std::string g = groups_ > 0 ? ",\n" : "\n";
    g += "  {\"number\": " + std::to_string(caption) +
         ", \"size\": " + std::to_string(list[static_cast<size_t>(entries.front())].Size) +
         ", \"files\": [";
    for (size_t k = 0; k < entries.size(); ++k) {
      const engine::FINFO& f = list[static_cast<size_t>(entries[k])];
      g += k > 0 ? ",\n    " : "\n    ";
      g += "{\"path\": " + JsonString(f.Path()) + ", \"kind\": \"" + KindName(f.Kind) +
           "\", \"target\": " + JsonString(f.Target()) + "}";
    }
    g += "]}";
    Write(g);
  }
  ++groups_;
}

void ReportWriter::End(const engine::TEngine& eng) {
  const std::string summary = engine::SummaryText(eng);
  if (format_ == OutputFormat::kText) {
    if (summary_) Write((groups_ > 0 ? "\n" : "") + summary + "\n");
  } else {
    Write(std::string(groups_ > 0 ? "\n" : "") + "],\n\"summary\": {\"groups\": " +
          std::to_string(eng.nGroups) + ", \"files\": " + std::to_string(eng.nFiles) +
          ", \"first_bytes\": " + std::to_string(eng.nFirst) + ", \"further_bytes\": " +
          std::to_string(eng.nSecond) + ", \"text\": " + JsonString(summary) + "}}\n");
  }
  if (error_ == 0 && (std::fflush(out_) != 0 || std::ferror(out_)))
    error_ = errno != 0 ? errno : EIO;
}

}  // namespace tspot::cli
