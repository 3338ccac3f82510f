// A quarter turn carries only what can land; the blocks it carries and those it leaves stand
// exactly on cells; the queue behind a block caught mid-slide stops in front of it.
#include <gtest/gtest.h>

#include "board/board_text_fixture.h"
#include "device_fixture.h"
#include "scenes/board_text.h"

namespace tomeli {
namespace {

const char* kLegend = "  + = arm @\n  @ = rotator cw\n";

using testing_boards::SwipeCase;

class SoundTurns : public testing::TestWithParam<SwipeCase> {};

TEST_P(SoundTurns, CarryOnlyWhatCanLand) {
  testing_boards::playCase(device_test::levelText(kLegend, GetParam().grid), GetParam());
}

// The red block slides onto the arm in front of the hub and is caught; the arm turns up.
INSTANTIATE_TEST_SUITE_P(
    Boards, SoundTurns,
    testing::Values(
        SwipeCase{"NotOntoAnObstacle", "#####\n#..##\n#r+@#\n#..##\n#R###\n", "R", "#####\n#..+#\n#.r@#\n#..##\n#R###\n"},
        SwipeCase{"NotOntoABlock", "#####\n#.#b#\n#r+@#\n#.#b#\n#RBB#\n#####\n", "R",
                 "#####\n#.#b#\n#.r@#\n#.#b#\n#RBB#\n#####\n"},
        SwipeCase{"NotOffTheBoard", "###-\n#..-\n#r+@\n#..-\n#R#-\n", "R", "###-\n#..+\n#.r@\n#..-\n#R#-\n"},
        SwipeCase{"ACarriedBlockLandsExactlyOnItsCell", "#####\n#...#\n#r+@#\n#...#\n#R###\n", "R",
                 "#####\n#..r#\n#..@#\n#...#\n#R###\n"},
        // Blue is caught crossing the arm above the hub; red, queued behind it, stops in front.
        SwipeCase{"TheQueueBehindACaughtBlockStopsInFrontOfIt", "########\n#rb.+..#\n#...@..#\n#R.....#\n########\n", "R",
                 "########\n#..r...#\n#...@b.#\n#R.....#\n########\n"}),
    testing_boards::caseName);

}  // namespace
}  // namespace tomeli
