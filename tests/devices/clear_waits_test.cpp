// A clear counts only blocks that stay: while a door may still send a block off its target,
// or an arm carry it off, the level's last count waits, so that no cleared level is left
// with an empty target. Each case names what the game did before the count waited.
#include <gtest/gtest.h>

#include "board/board_invariants.h"
#include "device_fixture.h"
#include "scenes/board_text.h"

namespace tomeli {
namespace {

using namespace device_test;

struct ClearCase {
  const char* name;
  const char* legend;
  const char* grid;
  const char* swipes;
  bool clears;
  const char* after;  // the board once everything has come to rest
};

const char* kDoors = "  1 = door a\n  2 = door a R\n";
const char* kTurn = "  1 = rotator cw\n  3 = r R arm 1\n  4 = arm 1\n";

class ClearWaits : public testing::TestWithParam<ClearCase> {};

TEST_P(ClearWaits, ForTheDevicesAndLeavesEveryTargetHeld) {
  const ClearCase& c = GetParam();
  const LevelDesc level = parseOrFail(levelText(c.legend, c.grid));
  Session s({level});
  s.step();
  ASSERT_TRUE(s.settle());
  for (char k : std::string(c.swipes)) {
    Directions d;
    ASSERT_TRUE(swipeFromChar(k, d));
    s.swipe(d);
    ASSERT_TRUE(s.settle());
  }
  // In the frame the clear is declared, and once what still moves has come to rest.
  EXPECT_EQ(clearViolations(s.world()), std::vector<std::string>{});
  s.step(150);
  EXPECT_EQ(s.won(), c.clears);
  EXPECT_EQ(clearViolations(s.world()), std::vector<std::string>{});
  EXPECT_EQ(boardAtRestViolations(s.world()), std::vector<std::string>{});
  EXPECT_EQ(boardText(s.world(), level), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, ClearWaits,
    testing::Values(
        // Before: cleared 0.43 s in, as the door beneath sent red off to the far door.
        ClearCase{"ABlockTheDoorOnItsTargetSendsAwayClearsNothing", kDoors, "r.2#\n...1\n", "R", false,
                  "..R#\n...r\n"},
        // Before: cleared while the door it slid across was sending it from its target.
        ClearCase{"ABlockThatSlidAcrossADoorOntoItsTargetIsStillSent", kDoors, "r1R#\n...1\n", "R", false,
                  ".*R#\n...r\n"},
        // Before: the same clear, 0.38 s in, while blue was on its way through the doors.
        ClearCase{"ASendThatTakesNoTargetsBlockDelaysTheClearOnly", kDoors, ".rR#\nb1..\n...1\n", "R", true,
                  "..r#\n.*..\n...b\n"},
        // Red came through the doors onto its target. Before: cleared as the near blue reached
        // its target, while the far blue still fell towards the door; its send then traded red
        // off its target.
        ClearCase{"ABlockStillOnItsWayToADoorMayTradeATargetsBlockAway", kDoors,
                  ".b#b\n...B\n...#\n....\n....\n....\n....\n....\n....\nr1..\n...2\n", "RD", false,
                  "..#.\n...b\n...#\n....\n....\n....\n....\n....\n....\n.r..\n...b\n"},
        // Before: cleared as blue reached its target, while the far blue still fell towards
        // an arm; its catch turned red off its target on the other arm.
        ClearCase{"ABlockStillOnItsWayToAnArmMayTurnATargetsBlockAway", kTurn,
                  "b..b\nB...\n#...\n....\n....\n....\n....\n....\n....\n....\n....\n.314\n.#..\n", "D", false,
                  "....\nb...\n#...\n....\n....\n....\n....\n....\n....\n....\n..r.\n.R@.\n.#b.\n"}),
    [](const testing::TestParamInfo<ClearCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tomeli
