// Times one whole search of ROOT in the window (offscreen, default options, the first group
// listed as the window does) and the same search through the engine's in-memory host, best of
// RUNS each. Used by bench/window/run.sh.
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/Search.h"
#include "ui/GroupListModel.h"
#include "ui/MainWindow.h"
#include "ui/WindowHost.h"

namespace {

double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_window ROOT [RUNS]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  const std::string root = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  QTemporaryDir settings;  // never the user's settings

  double bestWindow = 1e300, bestEngine = 1e300;
  int groups = 0, total = 0, engineGroups = 0;
  for (int r = 0; r < runs; ++r) {
    {
      tspot::ui::MainWindow form(settings.filePath("tspot.ini").toStdString());
      form.show();
      QCoreApplication::processEvents();
      form.Host().SetDirectoryHistory({root});
      const auto t0 = std::chrono::steady_clock::now();
      form.StartSearch();
      while (form.Searching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      bestWindow = std::min(bestWindow, Ms(t0));
      groups = form.Groups().Count();
      total = form.Result().TotalEntries;
    }
    {
      tspot::engine::SearchOptions opts;
      opts.Roots = {root};
      opts.LeaveLinksUnexamined = true;  // the window's default options
      tspot::engine::SearchObserver observer;
      const auto t0 = std::chrono::steady_clock::now();
      const tspot::engine::SearchResult eng = tspot::engine::Search(opts, observer);
      bestEngine = std::min(bestEngine, Ms(t0));
      engineGroups = eng.GroupsRecorded;
    }
  }
  std::printf("files %d, groups %d (engine alone: %d)\n", total, groups, engineGroups);
  std::printf("window search: %.1f ms\n", bestWindow);
  std::printf("engine alone:  %.1f ms\n", bestEngine);
  std::printf("ratio:         %.2f\n", bestWindow / bestEngine);
  return 0;
}
