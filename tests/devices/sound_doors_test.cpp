// Doors never stack two blocks, never send a block on from where it lands, and hold input
// until the last send of a trade is done. The boards below the first were found by the
// board property test; each broke the invariants of a board at rest before.
#include <gtest/gtest.h>

#include "board/board_text_fixture.h"
#include "device_fixture.h"
#include "scenes/board_text.h"

namespace tomeli {
namespace {

const char* kLegend = "  1 = path r\n  2 = path b\n  3 = path g\n  4 = door a\n  5 = door b\n  7 = path r R\n  8 = path b B\n";

using testing_boards::SwipeCase;

class SoundDoors : public testing::TestWithParam<SwipeCase> {};

TEST_P(SoundDoors, KeepTheBoardSound) {
  testing_boards::playCase(device_test::levelText(kLegend, GetParam().grid, "color g: #00ff00\n"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Boards, SoundDoors,
    testing::Values(
        // A block taken as it slides across a door ends its slide on the far door; it used to
        // travel on from there to its old end, across the obstacles between.
        SwipeCase{"ALongSlideEndsOnTheFarDoor",
                 "#################\n#r.4............#\n#################\n#4.............R#\n#################\n", "R",
                 "#################\n#..*............#\n#################\n#r.............R#\n#################\n"},
        // Both doors take a block sliding across; a third comes to rest on one of them while
        // it is busy. The send to that door used to land on it.
        SwipeCase{"NoSendOntoABlockThatCameToRestMeanwhile", "3.r\n.R4\n#..\n..b\nr.r\n.#4\n...\n", "D", ""},
        // Boards the property test found, each of which left two blocks on one door.
        SwipeCase{"PropertySeed2465", ".b4r.g.5\n4g3b..5.\n--..8.7#\n", "L", ""},
        SwipeCase{"PropertySeed2882", ".5g\n-.B\n.15\n..r\n.rR\nRbg\n..#\n312\n", "U", ""},
        SwipeCase{"PropertySeed2536", "57g3b\n4bB54\n1-br.\n", "UR", ""}),
    testing_boards::caseName);

}  // namespace
}  // namespace tomeli
