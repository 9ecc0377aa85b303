#include "cli/ConsoleProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "cli/InterruptCatch.h"
#include "cli/TerminalText.h"

namespace tspot::cli {

ConsoleProgress::~ConsoleProgress() {
  EndProgress();
}

void ConsoleProgress::Progress(const engine::SearchProgress& progress) {
  lastProgress_ = progress;
  if (!progress_) return;
  auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  Draw();
}

bool ConsoleProgress::CancelRequested() {
  return stop_ || InterruptCatch::Caught() != 0;
}

void ConsoleProgress::GroupFound(const engine::SearchResult& result, size_t group) {
  ++groups_;
  if (stop_ || !onGroup) return;
  Erase();
  if (!onGroup(result, group)) stop_ = true;
}

void ConsoleProgress::Draw() {
  // The phase as the window's status bar tells it; while scanning, the folder being listed
  // follows (its name must not drive the terminal).
  std::string line = engine::ProgressText(lastProgress_);
  if (lastProgress_.phase == engine::SearchProgress::Phase::kScanning && !folder_.empty())
    line += "  " + TerminalText(folder_);
  else if (lastProgress_.phase == engine::SearchProgress::Phase::kComparing && groups_ > 0)
    line += ", " + std::to_string(groups_) + " groups";
  if (line.empty()) return;
  size_t width = 80;
  struct winsize ws;
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1) width = ws.ws_col - 1;
  // Cut to the terminal's width in characters (UTF-8 continuation bytes take no column).
  size_t cols = 0, cut = 0;
  for (; cut < line.size(); ++cut) {
    if ((static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) continue;
    if (++cols > width) break;
  }
  line.resize(cut);
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void ConsoleProgress::Erase() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  drawn_ = false;
}

void ConsoleProgress::EndProgress() {
  progress_ = false;
  Erase();
}

}  // namespace tspot::cli
