// A quarter turn carries only what can land; the blocks it carries and those it leaves stand
// exactly on cells; the queue behind a block caught mid-slide stops in front of it.
#include <gtest/gtest.h>

#include "board/board_invariants.h"
#include "device_fixture.h"
#include "scenes/board_text.h"

namespace tomeli {
namespace {

const char* kLegend = "  + = arm @\n  @ = rotator cw\n";

struct TurnCase {
  const char* name;
  const char* grid;
  const char* swipes;
  const char* after;  // the board as text ('+' the arms where the turn left them)
};

class SoundTurns : public testing::TestWithParam<TurnCase> {};

TEST_P(SoundTurns, CarryOnlyWhatCanLand) {
  const TurnCase& c = GetParam();
  const LevelDesc l = device_test::parseOrFail(device_test::levelText(kLegend, c.grid));
  Session s({l});
  s.step();
  for (const char* k = c.swipes; *k; ++k) {
    Directions d;
    ASSERT_TRUE(swipeFromChar(*k, d));
    s.swipe(d);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(boardAtRestViolations(s.world()), std::vector<std::string>{}) << "after " << *k;
  }
  EXPECT_EQ(boardText(s.world(), l), c.after);
}

// The red block slides onto the arm in front of the hub and is caught; the arm turns up.
INSTANTIATE_TEST_SUITE_P(
    Boards, SoundTurns,
    testing::Values(
        TurnCase{"NotOntoAnObstacle", "#####\n#..##\n#r+@#\n#..##\n#R###\n", "R", "#####\n#..+#\n#.r@#\n#..##\n#R###\n"},
        TurnCase{"NotOntoABlock", "#####\n#.#b#\n#r+@#\n#.#b#\n#RBB#\n#####\n", "R",
                 "#####\n#.#b#\n#.r@#\n#.#b#\n#RBB#\n#####\n"},
        TurnCase{"NotOffTheBoard", "###-\n#..-\n#r+@\n#..-\n#R#-\n", "R", "###-\n#..+\n#.r@\n#..-\n#R#-\n"},
        TurnCase{"ACarriedBlockLandsExactlyOnItsCell", "#####\n#...#\n#r+@#\n#...#\n#R###\n", "R",
                 "#####\n#..r#\n#..@#\n#...#\n#R###\n"},
        // Blue is caught crossing the arm above the hub; red, queued behind it, stops in front.
        TurnCase{"TheQueueBehindACaughtBlockStopsInFrontOfIt", "########\n#rb.+..#\n#...@..#\n#R.....#\n########\n", "R",
                 "########\n#..r...#\n#...@b.#\n#R.....#\n########\n"}),
    [](const testing::TestParamInfo<TurnCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tomeli
