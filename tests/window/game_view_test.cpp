// The view every graphical front-end builds: a notice must be readable on its box.
#include "app/window/game_view.h"

#include <gtest/gtest.h>

namespace tomeli::window {
namespace {

int lightness(pf::Rgba8 c) { return c.r + c.g + c.b; }

TEST(GameView, ANoticeIsLightTextOnItsDarkBoxUntilItsTimeIsUp) {
  pf::World world;
  GameView view;
  view.notice("Link copied to the clipboard", 1.0);
  pf::DrawList list;
  view.build(world, 540, 960, list);
  ASSERT_EQ(list.texts.size(), 1u);
  const pf::TextRun& run = list.texts.front();
  EXPECT_EQ(run.source, "Notice");
  ASSERT_FALSE(list.vertices.empty());
  const pf::Rgba8 box = list.vertices.back().color;  // the box is drawn just before its text
  EXPECT_GT(lightness(run.color) - lightness(box), 3 * 128);
  EXPECT_EQ(run.color.a, 255);

  world.step(1.5f);
  view.build(world, 540, 960, list);
  EXPECT_TRUE(list.texts.empty());
}

}  // namespace
}  // namespace tomeli::window
