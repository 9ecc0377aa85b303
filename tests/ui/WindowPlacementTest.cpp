// Where the window opens for the position and size a settings file holds.
#include "ui/WindowPlacement.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using tspot::ui::PlaceWindow;
using tspot::ui::SavedGeometry;

struct Case {
  const char* label;
  SavedGeometry saved;
  std::vector<QRect> screens;
  QRect shown;
  // The width and height that the window's border and title bar add around the saved size. Rows
  // that leave it out have no frame.
  QSize frame = QSize(0, 0);
};

TEST(WindowPlacement, SavedGeometryToShownGeometry) {
  const QSize minimum(516, 480);
  const QRect fullHd(0, 0, 1920, 1040);      // a panel at the bottom
  const QRect left(-1280, 100, 1280, 1024);  // a second screen left of the primary
  const QRect right(1920, 0, 2560, 1440);    // a second screen right of the primary
  const std::vector<QRect> one{fullHd}, two{fullHd, right}, leftTwo{fullHd, left};
  // A window too far out is pulled back by its own size: 1920 - 764 = 1156 and 1040 - 542 = 498. A
  // 6 x 28 frame takes up room as well, giving 1150 and 470. With two screens the larger overlap
  // decides: at x = 1300 a width of 1000 has 620 pixels on the primary and 380 on the second, so
  // it moves to 1920 - 1000 = 920; at x = 1800 only 120 are on the primary, so it moves to 1920.
  const Case cases[] = {
      {"on the screen: kept", {100, 50, 764, 542}, one, {100, 50, 764, 542}},
      {"touching the edges: kept", {0, 0, 1920, 1040}, one, {0, 0, 1920, 1040}},
      {"huge size", {0, 0, 100000, 100000}, one, {0, 0, 1920, 1040}},
      {"int limits", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, one, {0, 0, 1920, 1040}},
      {"far up and left", {-100000, -100000, 764, 542}, one, {0, 0, 764, 542}},
      {"lowest ints", {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, one, {0, 0, 516, 480}},
      {"zero size", {10, 20, 0, 0}, one, {10, 20, 516, 480}},
      {"negative size", {10, 20, -5, -5}, one, {10, 20, 516, 480}},
      {"past the right and bottom", {5000, 5000, 764, 542}, one, {1156, 498, 764, 542}},
      {"half off the left", {-300, -40, 764, 542}, one, {0, 0, 764, 542}},
      {"frame counted", {1500, 900, 764, 542}, one, {1150, 470, 764, 542}, QSize(6, 28)},
      {"frame with a huge size", {0, 0, 100000, 100000}, one, {0, 0, 1914, 1012}, QSize(6, 28)},
      {"second screen holds it: kept", {2000, 100, 1000, 800}, two, {2000, 100, 1000, 800}},
      {"mostly on the second screen", {1800, 100, 1000, 800}, two, {1920, 100, 1000, 800}},
      {"mostly on the primary", {1300, 100, 1000, 800}, two, {920, 100, 1000, 800}},
      {"huge on the second screen", {2000, 10, 9000, 9000}, two, {1920, 0, 2560, 1440}},
      {"screen left of the primary", {-1000, 200, 800, 600}, leftTwo, {-1000, 200, 800, 600}},
      {"off every screen: the nearest", {-2000, 2000, 800, 600}, leftTwo, {-1280, 524, 800, 600}},
      {"below the primary: nearer than the tall screen",
       {0, 1100, 800, 600},
       two,
       {0, 440, 800, 600}},
      {"no screen: only the minimum", {7, 8, 0, 900}, {}, {7, 8, 516, 900}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceWindow(c.saved, c.screens, minimum, c.frame), c.shown) << c.label;
}

TEST(WindowPlacement, TheMinimumWinsOnAScreenTooSmall) {
  const std::vector<QRect> tiny{QRect(0, 0, 400, 300)};
  // The size is first limited to 400 x 300 and then raised to the minimum. It cannot fit, so the
  // top left corner is what stays on the screen.
  EXPECT_EQ(PlaceWindow({50, 50, 800, 600}, tiny, QSize(516, 480)), QRect(0, 0, 516, 480));
}

}  // namespace
