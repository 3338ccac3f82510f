// The board-at-rest check: silent on a sound board, one readable line for each broken rule.
#include <gtest/gtest.h>

#include <functional>

#include "board/board_invariants.h"
#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "board_text_fixture.h"

namespace tomeli {
namespace {

// Red at (1, 2), blue at (2, 2), an obstacle at (3, 2), a blue path at (1, 1), a red target
// at (4, 1); the frame's obstacles all round, gaps in it at (1, 3) and (4, 3).
const char* kBoard = "#-##-#\n#rb#.#\n#1..R#\n######\n";

struct Broken {
  const char* name;
  std::function<void(Session&)> breakIt;
  const char* expected;  // a part of the one line reported
};

Movement& block(Session& s, int i) { return *s.controls()->blocks[static_cast<size_t>(i)]; }

class BrokenBoards : public testing::TestWithParam<Broken> {};

TEST_P(BrokenBoards, AreReported) {
  auto s = testing_boards::play(kBoard, "legend:\n  1 = path b\n");
  ASSERT_TRUE(s->settle());
  ASSERT_EQ(boardAtRestViolations(s->world()), std::vector<std::string>{});
  GetParam().breakIt(*s);
  auto v = boardAtRestViolations(s->world());
  ASSERT_FALSE(v.empty());
  EXPECT_NE(v.front().find(GetParam().expected), std::string::npos) << v.front();
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BrokenBoards,
    testing::Values(
        Broken{"TwoOnOneCell", [](Session& s) { block(s, 1).transform().setPosition({1, 0, 2}); }, "on one cell (1, 2)"},
        Broken{"OnAnObstacle", [](Session& s) { block(s, 0).transform().setPosition({3, 0, 2}); }, "on an obstacle at (3, 2)"},
        Broken{"InAGapOfTheFrame", [](Session& s) { block(s, 0).transform().setPosition({1, 0, 3}); }, "on an obstacle at (1, 3)"},
        Broken{"OutsideTheBoard", [](Session& s) { block(s, 0).transform().setPosition({9, 0, 9}); }, "outside the board at (9, 9)"},
        Broken{"OnAPathOfAnotherColour", [](Session& s) { block(s, 0).transform().setPosition({1, 0, 1}); },
               "colour path of another colour"},
        Broken{"OffItsCell", [](Session& s) { block(s, 0).transform().setPosition({1, 0, 2.00000024f}); }, "off its cell"},
        Broken{"NotUpright", [](Session& s) { block(s, 0).transform().setRotation(pf::Quat::euler(0, 0.01f, 0)); },
               "not upright"},
        Broken{"Vanished", [](Session& s) { s.world().destroy(block(s, 1).gameObject()); }, "has vanished"},
        Broken{"InputShut", [](Session& s) { s.controls()->teleporting = true; }, "teleporting flag"},
        Broken{"StillCounted", [](Session& s) { s.controls()->steadyBlocks = 1; }, "1 of 2 blocks steady"}),
    [](const testing::TestParamInfo<Broken>& i) { return std::string(i.param.name); });

TEST(BoardInvariants, ABlockOnAPathOfItsOwnColourIsSound) {
  // Only a path of another colour is forbidden ground.
  auto s = testing_boards::play(kBoard, "legend:\n  1 = path b\n");
  ASSERT_TRUE(s->settle());
  block(*s, 1).transform().setPosition({1, 0, 1});
  EXPECT_EQ(boardAtRestViolations(s->world()), std::vector<std::string>{});
}

TEST(BoardInvariants, NoLevelNothingToCheck) {
  pf::World w;
  EXPECT_TRUE(boardAtRestViolations(w).empty());
  EXPECT_TRUE(clearViolations(w).empty());
}

// The clear check asks nothing of a level still in play; on a cleared one it names each
// target that no block of its colour holds.
TEST(ClearInvariant, NamesATargetThatAClearedLevelLeavesWithoutItsBlock) {
  auto s = testing_boards::play(kBoard, "legend:\n  1 = path b\n");
  ASSERT_TRUE(s->settle());
  EXPECT_EQ(clearViolations(s->world()), std::vector<std::string>{});
  s->game()->win = true;
  auto v = clearViolations(s->world());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_NE(v[0].find("target at (4, 1) holds no block that stays: no block of its colour"), std::string::npos) << v[0];
  block(*s, 1).transform().setPosition({4, 0, 1});  // blue is not its colour
  EXPECT_EQ(clearViolations(s->world()).size(), 1u);
  block(*s, 1).transform().setPosition({2, 0, 2});
  block(*s, 0).transform().setPosition({4, 0, 1});
  EXPECT_EQ(clearViolations(s->world()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tomeli
