// The window holding a real result: one whole search of ROOT in the window (offscreen, default
// options, contents cache as the user has it), then what a user does with the result, each
// step with its events handled and the lists painted, best of RUNS:
//   bench_result empty             the window shown with nothing searched, then exit
//   bench_result search ROOT       one window search, then exit (run it under /usr/bin/time -v
//                                  against `tspot --list --quiet ROOT`)
//   bench_result lists ROOT [RUNS] one window search, then every column sorted both ways,
//                                  filters, switching between groups and scrolling
// Used by bench/window/run-million.sh. Settings go to a temporary file; the contents cache is
// wherever XDG_CACHE_HOME says (the script gives it a folder of its own).
#include <malloc.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/DescriptorBudget.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/MainWindow.h"
#include "ui/WindowHost.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Handles what the step posted and paints both lists now, as the screen would show them.
void Settle(tspot::ui::MainWindow& form) {
  QCoreApplication::processEvents();
  form.GroupListView->viewport()->repaint();
  form.EqualFilesView->viewport()->repaint();
  QCoreApplication::processEvents();
}

// The process's resident memory now, in KiB (VmRSS).
long ResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

void Key(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (std::strcmp(argv[1], "empty") != 0 && argc < 3)) {
    std::fprintf(stderr, "usage: bench_result empty | search ROOT | lists ROOT [RUNS]\n");
    return 2;
  }
  // As tspot's main sets them up before it opens the window.
  ::mallopt(M_ARENA_MAX, 2);
  ::mallopt(M_TRIM_THRESHOLD, 128 << 10);
  tspot::platform::RaiseOpenFileLimit();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  const std::string mode = argv[1];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  QTemporaryDir settings;  // never the user's settings

  tspot::ui::MainWindow form(settings.filePath("tspot.ini").toStdString());
  form.resize(1280, 900);
  form.show();
  QCoreApplication::processEvents();
  if (mode == "empty") {
    Settle(form);
    std::printf("window shown, nothing searched\n");
    return 0;
  }

  form.Host().SetDirectoryHistory({argv[2]});
  // Where the memory peaks: the resident size sampled every 50 ms with the phase shown then.
  long peak = 0;
  QString peakPhase;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    const long now = ResidentKib();
    if (now > peak) {
      peak = now;
      peakPhase = form.ProgressLabel->text().section(':', 0, 0);
    }
  });
  sampler.start(50);
  auto t0 = Clock::now();
  form.StartSearch();
  while (form.Searching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  Settle(form);
  sampler.stop();
  std::printf("window search: %.1f ms, files %d, groups %d, first group's files %d\n", Ms(t0),
              form.Result().TotalEntries, form.Groups().Count(), form.EqualFiles().Count());
  std::printf("resident: highest sampled %ld KiB (while \"%s\"), %ld KiB after the search\n", peak,
              peakPhase.toUtf8().constData(), ResidentKib());
  if (mode != "lists") return 0;

  tspot::ui::GroupListModel& groups = form.Groups();
  const int n = groups.rowCount();
  if (n < 3) {
    std::fprintf(stderr, "too few groups to time the lists\n");
    return 1;
  }
  auto time = [&](const char* what, const auto& setup, const auto& step) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
      setup();
      Settle(form);
      const auto t = Clock::now();
      step();
      Settle(form);
      best = std::min(best, Ms(t));
    }
    std::printf("%-46s %8.1f ms  (%d rows)\n", what, best, groups.rowCount());
  };
  const auto none = [] {};
  const auto sortBy = [&](int column, int order) {
    form.GroupSortColumn = column;
    form.GroupSortOrder = order;
    form.GroupHeaderClicked(-1);
  };

  form.SelectGroupRow(n / 2);
  const char* names[] = {"Group", "Size", "Files", "Reclaimable", "File"};
  for (int c = 0; c < tspot::ui::GroupListModel::kColumnCount; ++c) {
    for (int order : {1, -1}) {
      const std::string what =
          std::string("sort by ") + names[c] + (order > 0 ? " ascending" : " descending");
      // From another order each time, as a click on another column's header.
      time(
          what.c_str(), [&] { sortBy(c == 0 ? 1 : 0, 1); }, [&] { sortBy(c, order); });
    }
  }
  sortBy(3, -1);  // the window's own order

  const auto filter = [&](const char* text) {
    form.GroupFilterEdit->setText(QString::fromUtf8(text));
    form.ApplyGroupFilter();
  };
  {
    const auto t = Clock::now();
    filter("tmp29/f0004");
    Settle(form);
    std::printf("%-46s %8.1f ms  (%d rows)\n", "first filter (every group's paths gathered)", Ms(t),
                groups.rowCount());
  }
  time("filter: text \"tmp29/f0004\"", none, [&] { filter("tmp29/f0004"); });
  time("filter: text \"q2/\"", none, [&] { filter("q2/"); });
  time("filter: wildcard \"*/backup1*/*g0000?.dat\"", none,
       [&] { filter("*/backup1*/*g0000?.dat"); });
  time(
      "filter cleared", [&] { filter("x"); }, [&] { filter(""); });

  time(
      "select group k (from a far group)", [&] { form.SelectGroupRow(n - 1); },
      [&] { form.SelectGroupRow(n / 3); });
  time(
      "select group k+1 (next group)", [&] { form.SelectGroupRow(n / 3); },
      [&] { form.GoToNextGroup(); });
  time(
      "select a far group", [&] { form.SelectGroupRow(0); }, [&] { form.SelectGroupRow(n - 2); });
  int biggest = 0;
  {
    // The group with the most files: its list is the longest to fill.
    sortBy(2, -1);
    form.SelectGroupRow(0);
    Settle(form);
    biggest = form.EqualFiles().Count();
    time(
        "select the group with the most files", [&] { form.SelectGroupRow(1); },
        [&] { form.SelectGroupRow(0); });
    sortBy(3, -1);
  }
  std::printf("  (that group holds %d files)\n", biggest);

  QTreeView* list = form.GroupListView;
  list->setFocus();
  time(
      "group list: page down", [&] { form.SelectGroupRow(0); },
      [&] { Key(list, Qt::Key_PageDown); });
  time(
      "group list: jump to the end", [&] { form.SelectGroupRow(0); },
      [&] { Key(list, Qt::Key_End); });
  time(
      "group list: jump to the start", [&] { form.SelectGroupRow(n - 1); },
      [&] { Key(list, Qt::Key_Home); });
  time(
      "group list: scrolled to the end (no selection)", [&] { list->scrollToTop(); },
      [&] { list->scrollToBottom(); });
  return 0;
}
