/*
 * Feeds paths to UpdateHistory and checks the vector it edits in place: newest first, capped at
 * twenty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/History.h"

namespace {

TEST(History, KeepsTwentyMostRecentIgnoringCase) {
  using tspot::ui::UpdateHistory;
  std::vector<std::string> h;
  for (int i = 0; i < 21; ++i) UpdateHistory(h, "/dir" + std::to_string(i));
  ASSERT_EQ(h.size(), 20u);
  EXPECT_EQ(h.front(), "/dir20");
  EXPECT_EQ(h.back(), "/dir1");  // /dir0 was pushed out
  // /dir5 is still listed, so the new spelling replaces it and the size stays 20.
  UpdateHistory(h, "/DIR5");
  EXPECT_EQ(h.size(), 20u);
  EXPECT_EQ(h.front(), "/DIR5");
  EXPECT_EQ(std::count(h.begin(), h.end(), "/dir5"), 0);
  // Folding ASCII letters alone would leave both spellings in the list.
  UpdateHistory(h, "/Ä");
  UpdateHistory(h, "/ä");
  EXPECT_EQ(h.front(), "/ä");
  EXPECT_EQ(std::count(h.begin(), h.end(), "/Ä"), 0);
}

}  // namespace
