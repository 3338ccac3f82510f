// Small built boards where a slide once jumped an obstacle, stacked two blocks or left a
// block on a path: each is played and the board compared, as text, with what a player
// expects; the invariants of a board at rest hold after every swipe.
#include <gtest/gtest.h>

#include "board_text_fixture.h"
#include "scenes/board_text.h"

namespace tomeli {
namespace {

struct BoardCase {
  const char* name;
  const char* legend;
  const char* grid;
  const char* swipes;
  const char* after;  // the board as text after the swipes
};

class SoundSlides : public testing::TestWithParam<BoardCase> {};

TEST_P(SoundSlides, EndWhereAPlayerExpects) {
  const BoardCase& c = GetParam();
  const std::string text = testing_boards::levelText(c.grid, std::string("legend:\n") + c.legend);
  const LevelDesc level = testing_boards::parseOrFail(text);
  Session s({level});
  s.step();
  testing_boards::playSound(s, c.swipes);
  EXPECT_EQ(boardText(s.world(), level), c.after);
  EXPECT_FALSE(s.won());
}

INSTANTIATE_TEST_SUITE_P(
    Boards, SoundSlides,
    testing::Values(
        // A path standing right in front of an obstacle leaves no room beyond it: its own
        // colour stops in front of it too, instead of jumping the obstacle.
        BoardCase{"PathBeforeAnObstacleIsADeadEnd", "  2 = path b\n", "r.b2#..\nR......\n", "R", ".rb=#..\nR......\n"},
        BoardCase{"ItsPathThenAnObstacleThenAnotherPath", "  1 = path r\n  2 = path b\n", "r1#2.\nR....\n", "R",
                  "r=#=.\nR....\n"},
        BoardCase{"ColumnDeadEndDoesNotReachTheTarget", "  1 = path r\n", "#####\n#.r.#\n#.1.#\n#.#.#\n#...#\n#.R.#\n#####\n",
                  "D", "#####\n#.r.#\n#.=.#\n#.#.#\n#...#\n#.R.#\n#####\n"},
        BoardCase{"GapAfterThePathIsNotJumped", "  1 = path r\n", "#####\n#.r.#\n#.1.#\n#.-.#\n#...#\n#.R.#\n#####\n", "D",
                  "#####\n#.r.#\n#.=.#\n#.-.#\n#...#\n#.R.#\n#####\n"},
        BoardCase{"TwoPathsOfItsColourBeforeAnObstacle", "  1 = path r\n",
                  "#####\n#.r.#\n#.1.#\n#.1.#\n#.#.#\n#.R.#\n#####\n", "D",
                  "#####\n#.r.#\n#.=.#\n#.=.#\n#.#.#\n#.R.#\n#####\n"},
        // A block of the path's colour that cannot cross frees no place for the one behind.
        BoardCase{"QueueBehindADeadEndPath", "  1 = path r\n", "br1b#\nB....\n", "R", "br=b#\nB....\n"},
        // As many cross as there is room beyond the path; the rest queue in front of it.
        BoardCase{"OnlyTheBlocksThatFitCross", "  1 = path r\n", "brr1.#\nB.....\n", "R", ".br=r#\nB.....\n"},
        BoardCase{"TwoCrossWhenThereIsRoomForTwo", "  1 = path r\n", "brr1..#\nB......\n", "R", "..b=rr#\nB......\n"},
        // An obstacle between the first and the second path ends the slide in front of it.
        BoardCase{"ObstacleBetweenPathsOfALongLine", "  1 = path r\n", "r.1#.1.1.\nR........\n", "R",
                  ".r=#.=.=.\nR........\n"},
        BoardCase{"ObstacleBetweenPathsRoomBeforeIt", "  1 = path r\n", "r.1.#.1.1.\nR.........\n", "R",
                  "..=r#.=.=.\nR.........\n"}),
    [](const testing::TestParamInfo<BoardCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tomeli
