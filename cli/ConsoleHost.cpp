#include "cli/ConsoleHost.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "cli/TerminalText.h"

namespace tspot::cli {

ConsoleHost::ConsoleHost(engine::TEngine& eng, bool progress)
    : BasicHost(eng), progress_(progress) {}

ConsoleHost::~ConsoleHost() {
  EndProgress();
}

void ConsoleHost::ProcessEvents() {
  BasicHost::ProcessEvents();
  ListPending();
  if (!progress_) return;
  auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  Draw();
}

void ConsoleHost::ClearGroups() {
  BasicHost::ClearGroups();
  listed_ = 0;
}

void ConsoleHost::ListPending() {
  if (listing_ || !onListed) return;  // a listing lets events through too
  listing_ = true;
  while (listed_ < GroupCount()) {
    const int row = listed_++;
    SelectGroup(row);
    Erase();
    onListed(row);
  }
  listing_ = false;
}

void ConsoleHost::Draw() {
  // The phase as the window's status bar tells it; while scanning, the folder being listed
  // follows (its name must not drive the terminal).
  std::string line = engine::ProgressText(lastProgress_);
  if (lastProgress_.phase == engine::SearchProgress::Phase::kScanning && !status.empty())
    line += "  " + TerminalText(status);
  else if (lastProgress_.phase == engine::SearchProgress::Phase::kComparing && eng_.nGroups > 0)
    line += ", " + std::to_string(eng_.nGroups) + " groups";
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

void ConsoleHost::Erase() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  drawn_ = false;
}

void ConsoleHost::EndProgress() {
  progress_ = false;
  Erase();
}

}  // namespace tspot::cli
