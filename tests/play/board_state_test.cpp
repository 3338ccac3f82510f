// A saved board put back on the live components plays on exactly as the board it was saved
// from: every swipe from a restored state reaches the state the uninterrupted game reaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/board_state.h"
#include "play/session.h"
#include "platform/random.h"
#include "scenes/level_text.h"

namespace tomeli {
namespace {

LevelDesc parse(const std::string& body) {
  // The target sits in a closed pocket, so no sequence clears the level and cuts it short.
  std::string text =
      "title: T\npar: 1\nbase: #101010\nconnector: #808080\ncolor r: #ff0000\ncolor b: #0000ff\n" + body;
  ParseResult r = parseLevel(text, "state.lvl");
  for (auto& e : r.errors) ADD_FAILURE() << e.text();
  return r.level ? *r.level : LevelDesc{};
}

struct Board_ {
  const char* name;
  const char* body;
};

const Board_ kBoards[] = {
    {"Doors",
     "legend:\n  1 = door a\n  2 = door b\ngrid:\n"
     "########\n"
     "#r..1..#\n"
     "#.b#..2#\n"
     "#1...r.#\n"
     "#2.b...#\n"
     "########\n"
     "###R####\n"
     "########\n"},
    {"Rotator",
     "legend:\n  1 = rotator cw\n  2 = arm 1\n  3 = rotator ccw\n  4 = arm 3\ngrid:\n"
     "#########\n"
     "#r.2....#\n"
     "#.212.b.#\n"
     "#..2..4.#\n"
     "#b...434#\n"
     "#..r..4.#\n"
     "#########\n"
     "###R#####\n"
     "#########\n"},
    {"Changer",
     "legend:\n  1 = changer b\n  2 = path b\n  3 = obstacle drop 1 -> 2\n  4 = path r\n  5 = changer r\n"
     "  6 = obstacle drop 5 -> 4\ngrid:\n"
     "########\n"
     "#r....1#\n"
     "#.2..b.3\n"
     "#b..4..#\n"
     "#..r..56\n"
     "########\n"
     "###R####\n"
     "########\n"},
};

class RestoredBoards : public testing::TestWithParam<Board_> {};

TEST_P(RestoredBoards, PlayOnAsTheBoardTheyCameFrom) {
  const LevelDesc level = parse(GetParam().body);
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // First the uninterrupted game, recording the state after every swipe. (One game at a
    // time: the state, sound and haptic objects are single instances on their thread.)
    std::vector<BoardState> states;
    std::vector<Directions> swipes;
    {
      Session a({level});
      a.step();
      ASSERT_TRUE(a.settle());
      Board board(a);
      ASSERT_TRUE(board.valid());
      states.push_back(board.save());
      pf::Random rng(seed);
      for (int k = 0; k < 12; ++k) {
        swipes.push_back(static_cast<Directions>(rng.rangeInt(0, 4)));
        a.swipe(swipes.back());
        ASSERT_TRUE(a.settle(60));
        states.push_back(board.save());
      }
    }
    // The random swipes did work the devices (a turn, a repainted path).
    bool deviceActed = false;
    for (const BoardState& st : states)
      deviceActed = deviceActed || !(st.targets == states.front().targets) || !(st.paths == states.front().paths);
    if (std::string(GetParam().name) != "Doors") {
      EXPECT_TRUE(deviceActed);
    }
    // Then every swipe again, each from its saved state put back on a fresh game.
    Session b({level});
    b.step();
    ASSERT_TRUE(b.settle());
    Board board(b);
    std::string played;
    for (size_t k = 0; k < swipes.size(); ++k) {
      played += swipeChar(swipes[k]);
      board.restore(states[k]);
      b.swipe(swipes[k]);
      ASSERT_TRUE(b.settle(60));
      ASSERT_EQ(board.key(board.save()), board.key(states[k + 1])) << "after " << played;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, RestoredBoards, testing::ValuesIn(kBoards),
                         [](const testing::TestParamInfo<Board_>& i) { return std::string(i.param.name); });

TEST(BoardKey, SameColourBlocksAreInterchangeable) {
  const LevelDesc level = parse("grid:\n#####\n#r.r#\n#...#\n##R##\n#####\n");
  Session s({level});
  s.step();
  Board board(s);
  BoardState st = board.save();
  BoardState swapped = st;
  std::swap(swapped.blocks[0], swapped.blocks[1]);
  EXPECT_EQ(board.key(st), board.key(swapped));
  swapped.blocks[0].x += 0.01f;
  EXPECT_NE(board.key(st), board.key(swapped));
}

}  // namespace
}  // namespace tomeli
