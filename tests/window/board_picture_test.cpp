// The board alone as a picture (the browser's icons): no controls, no texts, and the
// board's corners inside the margin on every side.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/window/screenshot.h"
#include "window_fixture.h"

namespace tomeli::window {
namespace {

TEST(BoardPicture, TheBoardFillsTheSquareButForItsMarginWithoutControlsOrTexts) {
  const LevelDesc level = testing::parsed(testing::levelText(
      "#####\n"
      "#r.R#\n"
      "#####\n"));
  for (double margin : {0.06, 0.18}) {
    ShotRequest r;
    r.levels = {level};
    r.width = r.height = 192;
    r.boardMargin = margin;
    Shot shot;
    std::string error;
    ASSERT_TRUE(takeScreenshot(r, shot, error)) << error;
    EXPECT_TRUE(shot.list.texts.empty()) << margin;
    EXPECT_FALSE(shot.view.ui);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const pf::DrawVertex& v : shot.list.vertices) {
      left = std::min(left, v.x);
      right = std::max(right, v.x);
      top = std::min(top, v.y);
      bottom = std::max(bottom, v.y);
    }
    const float edge = static_cast<float>(margin) * 192;
    EXPECT_GE(left, edge - 1) << margin;
    EXPECT_LE(right, 192 - edge + 1) << margin;
    EXPECT_GE(top, edge - 1) << margin;
    EXPECT_LE(bottom, 192 - edge + 1) << margin;
    // Filling: the wider way spans the whole room between the margins.
    EXPECT_GT(right - left, (192 - 2 * edge) * 0.8f) << margin;
  }
}

}  // namespace
}  // namespace tomeli::window
