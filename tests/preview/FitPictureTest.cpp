#include <gtest/gtest.h>

#include "preview/FitPicture.h"

namespace {

using tspot::preview::FitPicture;
using tspot::preview::MulDivRound;

TEST(FitPicture, Table) {
  struct Case {
    int w, h;          // picture
    int W, H;          // pane (origin 0,0)
    int x, y, dw, dh;  // drawn
  };
  const Case cases[] = {
      {100, 50, 200, 200, 0, 50, 200, 100},    // wide picture: full width, centred vertically
      {50, 100, 200, 100, 75, 0, 50, 100},     // tall picture: full height, centred horizontally
      {20, 10, 200, 200, 0, 50, 200, 100},     // small pictures are enlarged
      {64, 64, 300, 300, 0, 0, 300, 300},      // a square in a square fills it (the tie)
      {10, 10, 300, 200, 50, 0, 200, 200},     // a square in a wide pane
      {4000, 3000, 101, 100, 0, 12, 101, 76},  // reduced; 75.75 rounds up, (100-76)/2 = 12
      {3, 1, 100, 100, 0, 33, 100, 33},        // 33.33 rounds down, (100-33)/2 truncates to 33
      {1, 3, 100, 100, 33, 0, 33, 100},
      {2, 3, 5, 5, 1, 0, 3, 5},              // 3.33 -> 3, left (5-3)/2 = 1
      {200, 100, 201, 101, 0, 0, 201, 101},  // 100.5 rounds half away from zero
  };
  for (const auto& c : cases) {
    const QRect r = FitPicture(QSize(c.w, c.h), QRect(0, 0, c.W, c.H));
    EXPECT_EQ(r, QRect(c.x, c.y, c.dw, c.dh))
        << c.w << "x" << c.h << " in " << c.W << "x" << c.H << " gave " << r.x() << "," << r.y()
        << " " << r.width() << "x" << r.height();
  }
}

TEST(FitPicture, PaneNotAtOrigin) {
  // The picture is centred inside the pane wherever the pane lies.
  EXPECT_EQ(FitPicture(QSize(50, 100), QRect(10, 20, 200, 100)), QRect(85, 20, 50, 100));
  EXPECT_EQ(FitPicture(QSize(100, 50), QRect(10, 20, 200, 200)), QRect(10, 70, 200, 100));
}

TEST(FitPicture, NothingToDraw) {
  EXPECT_TRUE(FitPicture(QSize(0, 10), QRect(0, 0, 100, 100)).isNull());
  EXPECT_TRUE(FitPicture(QSize(10, 10), QRect(0, 0, 0, 100)).isNull());
  EXPECT_TRUE(FitPicture(QSize(10, 10), QRect()).isNull());
}

TEST(FitPicture, HugeSizesDoNotOverflow) {
  // 70000 * 70000 overflows 32 bits; the comparison must still see the taller picture.
  EXPECT_EQ(FitPicture(QSize(60000, 70000), QRect(0, 0, 70000, 60000)).height(), 60000);
  EXPECT_EQ(MulDivRound(70000, 70000, 70000), 70000);
  EXPECT_EQ(MulDivRound(5, 1, 2), 3);
  EXPECT_EQ(MulDivRound(-5, 1, 2), -3);
}

}  // namespace
