// The whole graph of a level's rest states and the difficulty drawn from it, on boards small
// enough to map by hand.
#include <gtest/gtest.h>

#include <string>

#include "play/state_graph.h"
#include "scenes/level_text.h"

namespace tomeli {
namespace {

LevelDesc parse(const std::string& body) {
  const std::string text =
      "title: T\npar: 1\nbase: #101010\nconnector: #808080\ncolor r: #ff0000\ncolor b: #0000ff\n" + body;
  ParseResult r = parseLevel(text, "graph.lvl");
  for (auto& e : r.errors) ADD_FAILURE() << e.text();
  return r.level ? *r.level : LevelDesc{};
}

// The red block starts mid-corridor, where no slide ever brings it back. Right or left
// traps it in the top corridor; down, then left reaches the target.
//   start (1,2) -R-> (1,4) -L-> (1,1) -R-> (1,4): a loop without a way down: two dead ends
//   start -D-> (3,2) -L-> clear; (3,2) -R-> (3,4) -L-> clear; (3,2) -U-> start
const char* kTrap =
    "grid:\n"
    "######\n"
    "#.r..#\n"
    "##.###\n"
    "#R...#\n"
    "######\n";

TEST(StateGraphTest, MapsEveryRestStateOfAHandMappedBoard) {
  StateGraph g = exploreLevel(parse(kTrap));
  ASSERT_EQ(g.outcome, StateGraph::Outcome::complete) << g.note;
  ASSERT_EQ(g.next.size(), 5u);
  // Swipes in the order right, left, up, down; states in discovery order: the start, (1,4),
  // (1,1), (3,2), (3,4).
  EXPECT_EQ(g.next[0], (std::array<int, 4>{1, 2, 0, 3}));
  EXPECT_EQ(g.next[1], (std::array<int, 4>{1, 2, 1, 1}));
  EXPECT_EQ(g.next[2], (std::array<int, 4>{1, 2, 2, 2}));
  EXPECT_EQ(g.next[3], (std::array<int, 4>{4, StateGraph::kCleared, 0, 3}));
  EXPECT_EQ(g.next[4], (std::array<int, 4>{4, StateGraph::kCleared, 4, 4}));
  EXPECT_EQ(g.depth, (std::vector<int>{0, 1, 1, 1, 2}));
}

TEST(StateGraphTest, MeasuresDeadEndsLosingFirstSwipesAndBranching) {
  Difficulty d = measureGraph(exploreLevel(parse(kTrap)));
  EXPECT_TRUE(d.solvable);
  EXPECT_EQ(d.solution, "DL");
  EXPECT_EQ(d.states, 5u);
  EXPECT_EQ(d.deadEnds, 2u);
  EXPECT_DOUBLE_EQ(d.deadShare(), 0.4);
  EXPECT_EQ(d.losingFirstSwipes, 2);
  EXPECT_EQ(d.safeFirstSwipes(), 2);
  // At the start only down keeps a clear in reach; at (3,2) left, right and up do.
  EXPECT_DOUBLE_EQ(d.branching, 2.0);
  EXPECT_EQ(difficultyLine(d), "states 5, dead ends 2 (40%), losing first swipes 2/4, branching 2.00, random swipes clear 25%");
}

TEST(StateGraphTest, ALevelWithoutAClearIsAllDeadEnds) {
  Difficulty d = measureGraph(exploreLevel(parse(
      "grid:\n"
      "#####\n"
      "#r..#\n"
      "#####\n"
      "#R..#\n"
      "#####\n")));
  EXPECT_FALSE(d.solvable);
  EXPECT_TRUE(d.solution.empty());
  EXPECT_EQ(d.states, 2u);  // the two ends of the row, the start among them
  EXPECT_EQ(d.deadEnds, d.states);
}

TEST(StateGraphTest, NamesTheFirstBrokenBoardAndTheSwipesThatReachIt) {
  // The files refuse a block on a path; built another way, a red block stands boxed in on
  // its own path, and blue gives the changer its colour on the first swipe right: the drop
  // repaints the path under the red block.
  LevelDesc level = parse(
      "legend:\n  1 = path r\n  % = changer r\n  ! = obstacle drop % -> 1\n"
      "grid:\n#####!\n#b..%#\n##1###\n#B...#\n######\n");
  for (Cell& c : level.cells)
    if (c.has(PieceKind::path)) c.pieces.push_back(Piece{PieceKind::block, 'r', {}});
  const StateGraph g = exploreLevel(level);
  EXPECT_EQ(g.broken.rfind("after R: ", 0), 0u) << g.broken;
  EXPECT_NE(g.broken.find("on a colour path of another colour"), std::string::npos) << g.broken;
  ExploreLimits drawn;
  drawn.asDrawn = true;
  EXPECT_EQ(exploreLevel(level, drawn).broken, g.broken) << "the check kept for the level reads the board as the one-off check";
  ExploreLimits unchecked;
  unchecked.checkBoards = false;
  EXPECT_TRUE(exploreLevel(level, unchecked).broken.empty());
}

TEST(StateGraphTest, GivesUpBeyondItsStateLimit) {
  ExploreLimits tight;
  tight.maxStates = 3;
  StateGraph g = exploreLevel(parse(kTrap), tight);
  EXPECT_EQ(g.outcome, StateGraph::Outcome::gaveUp);
  EXPECT_NE(g.note.find("more than 3 states"), std::string::npos) << g.note;
}

TEST(StateGraphTest, NamesTheDevicesThatActAlongASolution) {
  struct Case {
    const char* name;
    std::string body, swipes, devices;
  };
  const Case cases[] = {
      {"none", kTrap, "DL", ""},
      {"doors", "legend:\n  1 = door a\ngrid:\n#######\n#r..1##\n#######\n#1..R##\n#######\n", "RR", "doors"},
      {"changer", "legend:\n  1 = changer b\n  2 = path b drop 1 -> 2\ngrid:\n#######\n#r...1#\n#.....#\n#2#####\n#R#####\n#######\n",
       "RLD", "changer"},
  };
  for (const Case& c : cases) EXPECT_EQ(devicesUsed(parse(c.body), c.swipes), c.devices) << c.name;
  // A hub whose arm catches the block on the way and swings it onto the target's column.
  const std::string rotator =
      "legend:\n  1 = rotator cw\n  2 = arm 1\ngrid:\n#######\n#..r..#\n#.#2#.#\n#..12R#\n#.#.#.#\n#.....#\n#######\n";
  const Difficulty d = measureGraph(exploreLevel(parse(rotator)));
  ASSERT_TRUE(d.solvable);
  EXPECT_NE(devicesUsed(parse(rotator), d.solution).find("rotator"), std::string::npos) << d.solution;
}

}  // namespace
}  // namespace tomeli
