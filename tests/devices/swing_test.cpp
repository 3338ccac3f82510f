// What a quarter turn's swing does to the pieces it passes. A carried block swings past the
// cells diagonal to its hub: it does not stay on them, so a changer there keeps its colour,
// a door there takes nothing and a target there is not set. A changer the turn sets a block
// down on takes its colour; a target it sets a block down on is set.
#include <gtest/gtest.h>

#include "board/board_text_fixture.h"
#include "device_fixture.h"
#include "devices/color_grabber.h"
#include "scenes/board_text.h"

namespace tomeli {
namespace {

using namespace device_test;

// In every board the red block slides right onto the arm beside the hub `1` and is caught;
// the hub turns clockwise, so it swings through the cell above the arm to the cell above the
// hub. `%` and `5` are blue changers whose drops fly to the path `3`; `4` a door pair.
const char* kLegend = "  1 = rotator cw\n  2 = arm 1\n  ( = arm 1 r\n  3 = path b\n  4 = door a\n";
const char* kChanger = "  % = changer b\n  ! = obstacle drop % -> 3\n";
const char* kArmChanger = "  5 = arm 1 changer b\n  ! = obstacle drop 5 -> 3\n";

struct SwingCase {
  const char* name;
  const char* changerLegend;
  const char* grid;
  const char* after;
  char changer;  // the changer's colour after the swipe
  size_t sends;  // portal-in sounds
};

class Swing : public testing::TestWithParam<SwingCase> {};

TEST_P(Swing, CarriedBlocksDoNotStayOnWhatTheySwingPast) {
  const SwingCase& c = GetParam();
  const LevelDesc level = testing_boards::parseOrFail(levelText(std::string(kLegend) + c.changerLegend, c.grid));
  Session s({level});
  s.step();
  ASSERT_TRUE(s.settle());
  testing_boards::playSound(s, "R");
  EXPECT_EQ(boardText(s.world(), level), c.after);
  auto grabbers = all<ColorGrabber>(s);
  if (c.changer) {
    ASSERT_EQ(grabbers.size(), 1u);
    const pf::Color want = c.changer == 'r' ? pf::Color{1, 0, 0, 1} : pf::Color{0, 0, 1, 1};
    EXPECT_TRUE(pf::sameColor(grabbers[0]->currentMaterial->color, want)) << "the changer should be " << c.changer;
  }
  EXPECT_EQ(eventTimes(s, "sound", "portalIn").size(), c.sends);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, Swing,
    testing::Values(
        SwingCase{"AChangerOnADiagonalCellKeepsItsColour", kChanger, "!#####\n#.%..#\n#r21.#\n#....#\n#3..R#\n######\n",
                  "######\n#.%r.#\n#..@.#\n#....#\n#=..R#\n######\n", 'b', 0},
        // The block below the hub turns along, past the lower left diagonal cell.
        SwingCase{"AChangerPassedByTheBlockTurningAlongKeepsItsColour", kChanger,
                  "!#####\n#....#\n#r21.#\n#.%(##\n#3..R#\n######\n",
                  "######\n#..r.#\n#.r@.#\n#.%.##\n#=..R#\n######\n", 'b', 0},
        SwingCase{"ADoorOnADiagonalCellTakesNothing", "", "######\n#.4..#\n#r21.#\n#....#\n#4..R#\n######\n",
                  "######\n#.*r.#\n#..@.#\n#....#\n#*..R#\n######\n", 0, 0},
        // Caught on a changer's cell, the block is carried off it before it could stay.
        SwingCase{"ABlockCaughtOnAChangerIsCarriedOffIt", kArmChanger, "!#####\n#....#\n#r51.#\n#....#\n#3..R#\n######\n",
                  "######\n#..r.#\n#.%@.#\n#....#\n#=..R#\n######\n", 'b', 0},
        // The turn sets the red block down on the changer above the hub: it stays there.
        SwingCase{"AChangerTheTurnSetsABlockDownOnTakesItsColour", kArmChanger,
                  "!#####\n#..5.#\n#r21.#\n#....#\n#3..R#\n######\n",
                  "######\n#..r.#\n#..@+#\n#....#\n#=..R#\n######\n", 'r', 0}),
    [](const testing::TestParamInfo<SwingCase>& i) { return std::string(i.param.name); });

struct TargetSwingCase {
  const char* name;
  const char* grid;  // `6` is an arm with a red target on it
  const char* after;
  bool cleared;
  size_t glows;
};

class TargetSwing : public testing::TestWithParam<TargetSwingCase> {};

TEST_P(TargetSwing, OnlyABlockThatStaysSetsATarget) {
  const TargetSwingCase& c = GetParam();
  const LevelDesc level =
      testing_boards::parseOrFail(levelText(std::string(kLegend) + "  6 = arm 1 R\n", c.grid));
  Session s({level});
  s.step();
  ASSERT_TRUE(s.settle());
  testing_boards::playSound(s, "R");
  EXPECT_EQ(boardText(s.world(), level), c.after);
  EXPECT_EQ(s.won(), c.cleared);
  EXPECT_EQ(eventTimes(s, "sound", "glow").size(), c.glows);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, TargetSwing,
    testing::Values(
        // Caught on its target, the block is carried off it: the level must not clear.
        TargetSwingCase{"ABlockCaughtOnItsTargetIsCarriedOffIt", "######\n#....#\n#r61.#\n#....#\n######\n",
                        "######\n#..r.#\n#.R@.#\n#....#\n######\n", false, 0},
        // Swung past a target on the diagonal cell: no light, no glow.
        TargetSwingCase{"ATargetOnADiagonalCellIsNotSetByTheSwing", "######\n#.R..#\n#r21.#\n#....#\n######\n",
                        "######\n#.Rr.#\n#..@.#\n#....#\n######\n", false, 0},
        // The turn sets the block down on the target above the hub: it stays, and clears.
        TargetSwingCase{"ATargetTheTurnSetsABlockDownOnIsSet", "######\n#..6.#\n#r21.#\n#....#\n######\n",
                        "######\n#..r.#\n#..@+#\n#....#\n######\n", true, 1}),
    [](const testing::TestParamInfo<TargetSwingCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tomeli
