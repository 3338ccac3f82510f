// Doors never stack two blocks, never send a block on from where it lands, and hold input
// until the last send of a trade is done. The boards below the first were found by the
// board property test; each broke the invariants of a board at rest before.
#include <gtest/gtest.h>

#include "board/board_invariants.h"
#include "device_fixture.h"
#include "scenes/board_text.h"

namespace tomeli {
namespace {

const char* kLegend = "  1 = path r\n  2 = path b\n  3 = path g\n  4 = door a\n  5 = door b\n  7 = path r R\n  8 = path b B\n";

struct DoorCase {
  const char* name;
  const char* grid;
  const char* swipes;
  const char* after;  // the board as text after the swipes, or empty: only the invariants
};

class SoundDoors : public testing::TestWithParam<DoorCase> {};

TEST_P(SoundDoors, KeepTheBoardSound) {
  const DoorCase& c = GetParam();
  const LevelDesc l = device_test::parseOrFail(device_test::levelText(kLegend, c.grid, "color g: #00ff00\n"));
  Session s({l});
  s.step();
  ASSERT_TRUE(s.settle());
  for (const char* k = c.swipes; *k; ++k) {
    Directions d;
    ASSERT_TRUE(swipeFromChar(*k, d));
    s.swipe(d);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(boardAtRestViolations(s.world()), std::vector<std::string>{}) << "after " << *k << "\n"
                                                                             << boardText(s.world(), l);
  }
  if (*c.after) {
    EXPECT_EQ(boardText(s.world(), l), c.after);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, SoundDoors,
    testing::Values(
        // A block taken as it slides across a door ends its slide on the far door; it used to
        // travel on from there to its old end, across the obstacles between.
        DoorCase{"ALongSlideEndsOnTheFarDoor",
                 "#################\n#r.4............#\n#################\n#4.............R#\n#################\n", "R",
                 "#################\n#..O............#\n#################\n#r.............R#\n#################\n"},
        // Both doors take a block sliding across; a third comes to rest on one of them while
        // it is busy. The send to that door used to land on it.
        DoorCase{"NoSendOntoABlockThatCameToRestMeanwhile", "3.r\n.R4\n#..\n..b\nr.r\n.#4\n...\n", "D", ""},
        // Boards the property test found, each of which left two blocks on one door.
        DoorCase{"PropertySeed2465", ".b4r.g.5\n4g3b..5.\n--..8.7#\n", "L", ""},
        DoorCase{"PropertySeed2882", ".5g\n-.B\n.15\n..r\n.rR\nRbg\n..#\n312\n", "U", ""},
        DoorCase{"PropertySeed2536", "57g3b\n4bB54\n1-br.\n", "UR", ""}),
    [](const testing::TestParamInfo<DoorCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tomeli
