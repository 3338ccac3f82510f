// The solver stops a swipe once the board is logically at rest. Played on until nothing at all
// is pending, every swipe must end in the same state: the solver then explores the same states
// in the same order, on every shipped level and on random boards full of devices. The state
// graph, mapped quickly (looks landing at once, the board's check kept for the level), must be
// the graph of the game played as drawn, on the same levels and boards.
#include <gtest/gtest.h>

#include <string>

#include "play/solver.h"
#include "play/state_graph.h"
#include "platform/random.h"
#include "scenes/level_text.h"
#include "scenes/pack.h"

namespace tomeli {
namespace {

void expectSameSearch(const LevelDesc& level, const SolveLimits& limits, const std::string& what) {
  SolveLimits toIdle = limits;
  toIdle.playToIdle = true;
  const SolveResult quick = solveLevel(level, limits), full = solveLevel(level, toIdle);
  EXPECT_EQ(quick.outcome, full.outcome) << what;
  EXPECT_EQ(quick.solution, full.solution) << what;
  EXPECT_EQ(quick.states, full.states) << what;
  EXPECT_EQ(quick.swipes, full.swipes) << what;
  EXPECT_EQ(quick.trail, full.trail) << what << ": the states explored differ";
}

// Every state and edge, the depths, where the blocks rest, the outcome, the first broken board
// and the measures drawn from the graph.
void expectSameGraph(const LevelDesc& level, ExploreLimits limits, const std::string& what) {
  limits.keepBlocks = true;
  ExploreLimits drawn = limits;
  drawn.asDrawn = true;
  const StateGraph quick = exploreLevel(level, limits), full = exploreLevel(level, drawn);
  EXPECT_EQ(quick.outcome, full.outcome) << what;
  EXPECT_EQ(quick.clearedAtStart, full.clearedAtStart) << what;
  EXPECT_EQ(quick.note, full.note) << what;
  EXPECT_EQ(quick.broken, full.broken) << what;
  EXPECT_EQ(quick.next, full.next) << what << ": the edges differ";
  EXPECT_EQ(quick.depth, full.depth) << what;
  EXPECT_EQ(quick.blocks, full.blocks) << what << ": the blocks rest elsewhere";
  if (full.outcome != StateGraph::Outcome::complete) return;
  const Difficulty q = measureGraph(quick), f = measureGraph(full);
  EXPECT_EQ(q.solvable, f.solvable) << what;
  EXPECT_EQ(q.solution, f.solution) << what;
  EXPECT_EQ(q.states, f.states) << what;
  EXPECT_EQ(q.deadEnds, f.deadEnds) << what;
  EXPECT_EQ(q.losingFirstSwipes, f.losingFirstSwipes) << what;
  EXPECT_EQ(q.branching, f.branching) << what;
}

TEST(SwipeEnd, TheSolverExploresWhatFullPlayExploresOnEveryShippedLevel) {
  const LevelPack pack = loadLevelPack();
  ASSERT_FALSE(pack.levels.empty());
  for (const LevelDesc& level : pack.levels) expectSameSearch(level, {}, level.title);
}

// A walled 6 x 4 board with a door pair, a rotator with arms, a changer with its path and
// drop, and two to five blocks, all on random cells; the one target is closed off, so the
// search runs until its limit instead of stopping at a clear.
std::string randomBoard(pf::Random& rng) {
  std::string rows[6] = {"########", "#......#", "#......#", "#......#", "#......#", "########"};
  auto freeCell = [&](int& c, int& r) {
    do {
      c = rng.rangeInt(1, 7);
      r = rng.rangeInt(1, 5);
    } while (rows[r][static_cast<size_t>(c)] != '.');
  };
  auto put = [&](char ch) {
    int c, r;
    freeCell(c, r);
    rows[r][static_cast<size_t>(c)] = ch;
  };
  put('1');
  put('1');
  // A hub with arms on its free neighbours, a few of them.
  int hc, hr;
  freeCell(hc, hr);
  rows[hr][static_cast<size_t>(hc)] = '3';
  const int dc[4] = {1, -1, 0, 0}, dr[4] = {0, 0, 1, -1};
  int arms = 0;
  for (int k = 0; k < 4; ++k) {
    char& n = rows[hr + dr[k]][static_cast<size_t>(hc + dc[k])];
    if (n == '.' && (arms == 0 || rng.value() < 0.5f)) {
      n = '4';
      ++arms;
    }
  }
  put('5');
  put('6');
  rows[2][7] = '7';
  for (int k = rng.rangeInt(2, 6); k > 0; --k) put(rng.value() < 0.5f ? 'r' : 'b');
  std::string text =
      "title: T\npar: 1\nbase: #101010\nconnector: #808080\ncolor r: #ff0000\ncolor b: #0000ff\n"
      "legend:\n  1 = door a\n  3 = rotator cw\n  4 = arm 3\n  5 = changer b\n  6 = path r\n"
      "  7 = obstacle drop 5 -> 6\ngrid:\n";
  for (auto& r : rows) text += r + "\n";
  return text + "###R####\n########\n";
}

TEST(SwipeEnd, TheSolverExploresWhatFullPlayExploresOnRandomDeviceBoards) {
  int boards = 0;
  for (uint64_t seed = 1; boards < 12 && seed < 200; ++seed) {
    pf::Random rng(seed);
    ParseResult p = parseLevel(randomBoard(rng), "random.lvl");
    if (!p.level) continue;  // the random cells made a board the format refuses
    ++boards;
    SolveLimits limits;
    limits.maxStates = 150;
    expectSameSearch(*p.level, limits, "seed " + std::to_string(seed));
  }
  EXPECT_EQ(boards, 12) << "too few random boards parsed";
}

TEST(SwipeEnd, TheQuickMappingIsTheDrawnGamesGraphOnEveryShippedLevel) {
  const LevelPack pack = loadLevelPack();
  ASSERT_FALSE(pack.levels.empty());
  for (const LevelDesc& level : pack.levels) expectSameGraph(level, {}, level.title);
}

TEST(SwipeEnd, TheQuickMappingIsTheDrawnGamesGraphOnRandomDeviceBoards) {
  int boards = 0;
  for (uint64_t seed = 1; boards < 40 && seed < 1000; ++seed) {
    pf::Random rng(seed);
    ParseResult p = parseLevel(randomBoard(rng), "random.lvl");
    if (!p.level) continue;
    ++boards;
    ExploreLimits limits;
    limits.maxStates = 400;
    expectSameGraph(*p.level, limits, "seed " + std::to_string(seed));
  }
  EXPECT_EQ(boards, 40) << "too few random boards parsed";
}

}  // namespace
}  // namespace tomeli
