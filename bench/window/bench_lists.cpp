// Times what the group list does with 100,000 groups (three files each, made up in memory):
// every column sorted both ways, filters by text, wildcard and size, and clearing the filter,
// each with a list view attached and its events handled, best of RUNS. The list must answer
// each within 0.1 s.
#include <QApplication>
#include <QCoreApplication>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "engine/FileRecord.h"
#include "engine/KeepPolicy.h"
#include "ui/GroupFilter.h"
#include "ui/GroupListModel.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int groups = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  constexpr int kFiles = 3;

  // The catalogue: group g holds entries 3g..3g+2, in folders of 200 files.
  std::mt19937 rng(7);
  std::deque<tspot::engine::FileRecord> records;
  for (int g = 0; g < groups; ++g) {
    const int64_t size = 1 + static_cast<int64_t>(rng() % 5'000'000);
    for (int k = 0; k < kFiles; ++k) {
      const int n = g * kFiles + k;
      tspot::engine::FileRecord& f = records.emplace_back(
          "/home/someone/Pictures/Trip " + std::to_string(n / 40000) + "/day" +
          std::to_string((n / 200) % 200) + "/IMG_" + std::to_string(rng() % 100000) + ".jpg");
      f.Size = size;
      f.Id = {1, static_cast<ino_t>(n + 1)};
    }
  }
  tspot::engine::KeepPolicy keep;
  tspot::ui::GroupListModel model(
      [&](int i) {
        return i >= 0 && static_cast<size_t>(i) < records.size() ? &records[static_cast<size_t>(i)]
                                                                 : nullptr;
      },
      [&](int anchor) {
        std::vector<int> e(kFiles);
        for (int k = 0; k < kFiles; ++k) e[static_cast<size_t>(k)] = anchor + k;
        return e;
      },
      [&]() -> const tspot::engine::KeepPolicy& { return keep; });
  QTreeView view;
  view.setUniformRowHeights(true);
  view.setRootIsDecorated(false);
  view.setModel(&model);
  view.resize(1000, 600);
  view.show();

  auto t0 = Clock::now();
  for (int g = 0; g < groups; ++g) model.Append(g * kFiles + 1);
  model.Flush();
  QCoreApplication::processEvents();
  std::printf("%d groups of %d files added and shown: %.1f ms\n", groups, kFiles, Ms(t0));
  view.selectionModel()->select(model.index(groups / 2, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

  // Best of `runs` of `step` (after `setup`, untimed), with the view's events handled.
  auto time = [&](const char* what, const auto& setup, const auto& step) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
      setup();
      QCoreApplication::processEvents();
      const auto t = Clock::now();
      step();
      QCoreApplication::processEvents();
      best = std::min(best, Ms(t));
    }
    std::printf("%-44s %7.1f ms  (%d rows)\n", what, best, model.rowCount());
  };
  const auto none = [] {};
  const char* names[] = {"Group", "Size", "Files", "Reclaimable", "File"};
  for (int c = 0; c < tspot::ui::GroupListModel::kColumnCount; ++c) {
    for (int order : {1, -1}) {
      const std::string what =
          std::string("sort by ") + names[c] + (order > 0 ? " ascending" : " descending");
      // From the order found each time, as a header click from another column.
      time(
          what.c_str(), [&] { model.Sort(tspot::ui::GroupListModel::kGroup, 1); },
          [&] { model.Sort(c, order); });
    }
  }
  using tspot::ui::GroupFilter;
  {
    const auto t = Clock::now();
    model.SetFilter(GroupFilter("day17/IMG_4", 0));
    QCoreApplication::processEvents();
    std::printf("%-44s %7.1f ms  (%d rows)\n", "first filter (every group's paths gathered)", Ms(t),
                model.rowCount());
  }
  time("filter: text \"day17/img_4\"", none,
       [&] { model.SetFilter(GroupFilter("day17/IMG_4", 0)); });
  time("filter: wildcard \"*trip 2*/img_1?.jpg\"", none,
       [&] { model.SetFilter(GroupFilter("*Trip 2*/IMG_1?.jpg", 0)); });
  time("filter: size at least 4M", none, [&] { model.SetFilter(GroupFilter("", 4 << 20)); });
  time("filter: text and size", none, [&] { model.SetFilter(GroupFilter("trip 1", 1 << 20)); });
  time(
      "filter cleared", [&] { model.SetFilter(GroupFilter("x", 0)); },
      [&] { model.SetFilter(GroupFilter()); });
  time("reclaimable recounted (keep changed)", none, [&] { model.Recount(); });
  return 0;
}
