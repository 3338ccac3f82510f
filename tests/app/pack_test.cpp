// The shipped level pack: every par is the solver's optimum and the solver's swipes clear the
// level in a fresh game; the pack keeps its shape (length, rising difficulty, distinct titles
// and boards). Also the solver itself on boards small enough to check by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "play/canonical.h"
#include "play/session.h"
#include "play/solver.h"
#include "play/state_graph.h"
#include "scenes/pack.h"

namespace tomeli {
namespace {

const LevelPack& shippedPack() {
  static const LevelPack pack = loadLevelPack();
  return pack;
}

LevelDesc parse(const std::string& grid) {
  const std::string text = "title: T\npar: 1\nbase: #101010\nconnector: #808080\ncolor r: #ff0000\ngrid:\n" + grid;
  ParseResult r = parseLevel(text, "solver.lvl");
  for (auto& e : r.errors) ADD_FAILURE() << e.text();
  return r.level ? *r.level : LevelDesc{};
}

// Plays `swipes` in a fresh game; the index of the swipe after which the level was won, or -1.
int wonAfter(const LevelDesc& level, const std::string& swipes) {
  Session s({level});
  s.step();
  s.settle();
  for (size_t i = 0; i < swipes.size(); ++i) {
    Directions d;
    if (!swipeFromChar(swipes[i], d)) return -1;
    s.swipe(d);
    s.settle(60);
    if (s.won()) return static_cast<int>(i);
  }
  return -1;
}

// ---- the solver on hand-checked boards ----

TEST(SolverTest, FindsTheOnlyShortestSequenceOfAHandCheckedBoard) {
  // Right to the corner, down, then left against the obstacle: the only way onto the target.
  LevelDesc level = parse(
      "#######\n"
      "#r....#\n"
      "#.###.#\n"
      "#.#R..#\n"
      "#######\n");
  SolveResult r = solveLevel(level);
  ASSERT_EQ(r.outcome, SolveResult::Outcome::solved) << r.note;
  EXPECT_EQ(r.solution, "RDL");

  SolveLimits tight;
  tight.maxSwipes = 2;
  EXPECT_EQ(solveLevel(level, tight).outcome, SolveResult::Outcome::noSolution) << "none within two swipes";
}

TEST(SolverTest, ReportsNoSolutionWhenTheTargetIsWalledOff) {
  LevelDesc level = parse(
      "#####\n"
      "#r..#\n"
      "#####\n"
      "#R..#\n"
      "#####\n");
  SolveResult r = solveLevel(level);
  EXPECT_EQ(r.outcome, SolveResult::Outcome::noSolution) << r.solution << r.note;
  EXPECT_TRUE(r.solution.empty());
}

// A board the files refuse: a red block standing on its own path '1', which the changer
// '%' (red until a block gives it its colour) repaints through the drop '!'.
::testing::AssertionResult redBlockOnItsPath(const std::string& grid, LevelDesc& out) {
  ParseResult parsed = parseLevel(
      "title: T\npar: 1\nbase: #101010\nconnector: #808080\ncolor r: #ff0000\ncolor b: #0000ff\n"
      "legend:\n  1 = path r\n  % = changer r\n  ! = obstacle drop % -> 1\ngrid:\n" + grid,
      "broken.lvl");
  if (!parsed.level) return ::testing::AssertionFailure() << (parsed.errors.empty() ? "" : parsed.errors[0].text());
  out = *parsed.level;
  for (Cell& c : out.cells)
    if (c.has(PieceKind::path)) c.pieces.push_back(Piece{PieceKind::block, 'r', {}});
  return ::testing::AssertionSuccess();
}

TEST(SolverTest, ReportsABrokenBoardWithTheSwipesThatReachIt) {
  // The files refuse a block on a path; a board built another way can still have one. Here
  // a red block stands on its own path, boxed in, and blue gives the changer its colour on
  // the first swipe right: the drop repaints the path under the red block.
  LevelDesc level;
  ASSERT_TRUE(redBlockOnItsPath("#####!\n#b..%#\n##1###\n#B...#\n######\n", level));
  SolveResult r = solveLevel(level);
  ASSERT_EQ(r.outcome, SolveResult::Outcome::broken) << r.note;
  EXPECT_EQ(r.solution, "R");
  ASSERT_FALSE(r.violations.empty());
  EXPECT_NE(r.violations[0].find("on a colour path of another colour at (2, 2)"), std::string::npos) << r.violations[0];
}

TEST(SolverTest, TheWholeSpaceIsCheckedNotOnlyTheWayToTheFirstClear) {
  // Up clears the level at once; down then right puts blue on the changer, whose drop
  // repaints the path under the boxed-in red block. Only the whole search finds that.
  LevelDesc level;
  ASSERT_TRUE(redBlockOnItsPath("#######!\n#B....##\n#.###.##\n#b#1#.##\n#.%#..##\n########\n", level));
  SolveResult first = solveLevel(level);
  EXPECT_EQ(first.outcome, SolveResult::Outcome::solved);
  EXPECT_EQ(first.solution, "U");
  SolveLimits whole;
  whole.wholeSpace = true;
  SolveResult all = solveLevel(level, whole);
  EXPECT_EQ(all.outcome, SolveResult::Outcome::broken);
  EXPECT_EQ(all.solution, "DR");
}

// ---- the shipped pack ----

TEST(PackTest, EveryParIsTheOptimumAndItsSwipesClearTheLevel) {
  const LevelPack& pack = shippedPack();
  ASSERT_TRUE(pack.errors.empty()) << pack.errors.front();
  ASSERT_FALSE(pack.levels.empty());
  for (size_t i = 0; i < pack.levels.size(); ++i) {
    const LevelDesc& level = pack.levels[i];
    SCOPED_TRACE("level " + std::to_string(i) + " " + level.file + " \"" + level.title + "\"");
    SolveLimits limits;
    limits.maxSwipes = level.par;
    SolveResult r = solveLevel(level, limits);
    ASSERT_EQ(r.outcome, SolveResult::Outcome::solved) << "nothing within par " << level.par << " " << r.note;
    EXPECT_EQ(static_cast<int>(r.solution.size()), level.par) << "a shorter way: " << r.solution;
    EXPECT_EQ(wonAfter(level, r.solution), level.par - 1) << "replaying " << r.solution;
    // The last twenty are long and wide: at least twelve swipes and a thousand rest states
    // (the solver's count up to the optimum is a lower bound; the whole graph settles it).
    if (i + 20 >= pack.levels.size()) {
      EXPECT_GE(level.par, 12);
      if (r.states < 1000) {
        EXPECT_GE(exploreLevel(level).next.size(), 1000u);
      }
    }
  }
}

// A sawtooth, not a ramp: each chapter opens low and ends on its hardest level but one (a
// rest follows the test), and no chapter opens lower than the one before.
TEST(PackTest, DifficultyRisesThroughThePackInChapters) {
  const LevelPack& pack = shippedPack();
  const std::vector<LevelDesc>& levels = pack.levels;
  ASSERT_GE(levels.size(), 100u);
  ASSERT_GE(pack.chapters.size(), 5u);
  int floor = 0;
  for (size_t c = 0; c < pack.chapters.size(); ++c) {
    const size_t from = pack.chapters[c].first, to = c + 1 < pack.chapters.size() ? pack.chapters[c + 1].first : levels.size();
    ASSERT_GE(to - from, 3u) << pack.chapters[c].title;
    int least = 1 << 30, most = 0;
    for (size_t i = from; i < to; ++i) {
      least = std::min(least, levels[i].par);
      most = std::max(most, levels[i].par);
      // Past the first chapter only an opening is a first look of two or three swipes.
      if (c > 0 && i > from) {
        EXPECT_GE(levels[i].par, 4) << "level " << i + 1 << " " << levels[i].file;
      }
    }
    EXPECT_GE(least, floor) << pack.chapters[c].title;
    EXPECT_LT(levels[to - 1].par, most) << pack.chapters[c].title << " ends on its hardest level, with no rest after it";
    floor = std::max(floor, least);
  }
  for (size_t i = levels.size() - 15; i < levels.size(); ++i)
    EXPECT_GE(levels[i].par, 8) << "level " << i + 1 << " " << levels[i].file;
}

TEST(PackTest, TheFirstLevelAloneShowsTheTutorialHands) {
  const std::vector<LevelDesc>& levels = shippedPack().levels;
  ASSERT_FALSE(levels.empty());
  EXPECT_NE(levels[0].file.find("first.lvl"), std::string::npos);
  EXPECT_TRUE(levels[0].handRight && levels[0].handUp);
  for (size_t i = 1; i < levels.size(); ++i)
    EXPECT_FALSE(levels[i].handRight || levels[i].handUp) << "level " << i << " " << levels[i].file;
}

TEST(PackTest, TitlesAreAllDifferent) {
  std::map<std::string, std::string> seen;
  for (const LevelDesc& l : shippedPack().levels) {
    auto [it, fresh] = seen.emplace(l.title, l.file);
    EXPECT_TRUE(fresh) << "\"" << l.title << "\" names " << it->second << " and " << l.file;
  }
}

TEST(PackTest, NoBoardIsAMirrorTurnOrRecolourOfAnother) {
  std::map<std::string, std::string> seen;
  for (const LevelDesc& l : shippedPack().levels) {
    auto [it, fresh] = seen.emplace(canonicalForm(l), l.file);
    EXPECT_TRUE(fresh) << l.file << " repeats " << it->second;
  }
}

}  // namespace
}  // namespace tomeli
