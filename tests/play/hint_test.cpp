// A hint followed again and again clears every shipped level: in its par from its start,
// and, after a wrong swipe, in the fewest swipes left from there (or it says there is no way).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "play/board_state.h"
#include "play/hint_search.h"
#include "play/session.h"
#include "play/solver.h"
#include "scenes/pack.h"

namespace tomeli {
namespace {

struct Followed {
  bool cleared = false;
  int swipes = 0;
  std::string note;
};

// Plays the hint's swipe from the board as it stands until the level clears; each hint
// within the states a hint may take.
Followed followHints(Session& s, int maxSwipes) {
  Followed f;
  Board board(s);
  HintSearch hint;
  while (!s.won() && f.swipes < maxSwipes) {
    hint.start(s.levels()[0], board.save(), HintSearch::Mode::now);
    const SolveResult r = hint.take().value_or(SolveResult{});
    if (r.outcome != SolveResult::Outcome::solved || r.solution.empty()) {
      f.note = "no hint: " + r.note;
      return f;
    }
    Directions d;
    swipeFromChar(r.solution[0], d);
    s.swipe(d);
    s.settle();
    ++f.swipes;
  }
  f.cleared = s.won();
  return f;
}

TEST(Hint, FollowedItClearsEveryShippedLevelInParFromItsStartAndAfterAWrongSwipe) {
  LevelPack pack = loadLevelPack();
  ASSERT_TRUE(pack.errors.empty());
  std::atomic<size_t> next{0}, afterWrong{0};
  std::vector<std::string> failures(pack.levels.size());
  auto worker = [&] {
    for (size_t i; (i = next++) < pack.levels.size();) {
      const LevelDesc& level = pack.levels[i];
      std::string& why = failures[i];
      {
        Session s({level});
        s.step();
        s.settle();
        const Followed f = followHints(s, level.par + 1);
        if (!f.cleared || f.swipes != level.par)
          why += "from the start: " + std::to_string(f.swipes) + " swipes, par " + std::to_string(level.par) + " " +
                 f.note + "; ";
      }
      // A wrong swipe: the first that moves the board off every shortest way.
      const SolveResult best = solveLevel(level);
      for (char c : std::string("RLUD")) {
        if (c == best.solution[0]) continue;
        Session s({level});
        s.step();
        s.settle();
        Board board(s);
        const std::string start = board.key(board.save());
        Directions d;
        swipeFromChar(c, d);
        s.swipe(d);
        s.settle();
        if (s.won() || board.key(board.save()) == start) continue;
        const SolveResult left = solveFrom(level, board.save());
        if (left.outcome == SolveResult::Outcome::noSolution) continue;  // the hint says so instead
        ++afterWrong;
        const Followed f = followHints(s, 41);
        if (!f.cleared || f.swipes != static_cast<int>(left.solution.size()))
          why += std::string("after ") + c + ": " + std::to_string(f.swipes) + " swipes, " +
                 std::to_string(left.solution.size()) + " left " + f.note;
        break;
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < 2; ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  for (size_t i = 0; i < failures.size(); ++i) EXPECT_EQ(failures[i], "") << pack.levels[i].file;
  // Most levels have a wrong first swipe that still leaves a way out.
  EXPECT_GE(afterWrong.load() * 4, pack.levels.size() * 3) << afterWrong.load() << " levels after a wrong swipe";
}

TEST(Hint, ASearchOnItsThreadReportsOnceAndANewerOneReplacesIt) {
  LevelPack pack = loadLevelPack();
  const LevelDesc& level = pack.levels.back();
  Session s({level});
  s.step();
  s.settle();
  const BoardState start = Board(s).save();
  HintSearch h;
  h.start(level, start);
  h.start(level, start);  // the first one stops
  std::optional<SolveResult> r;
  for (int i = 0; i < 3000 && !(r = h.take()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->outcome, SolveResult::Outcome::solved);
  EXPECT_EQ(static_cast<int>(r->solution.size()), level.par);
  EXPECT_FALSE(h.take());
  EXPECT_FALSE(h.running());
  // A state of another level is refused, not put on the wrong board.
  h.start(pack.levels.front(), start, HintSearch::Mode::now);
  r = h.take();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->outcome, SolveResult::Outcome::gaveUp);
}

TEST(Hint, SlicedOverFramesItFindsWhatTheWholeSearchFinds) {
  LevelPack pack = loadLevelPack();
  for (size_t i : {size_t{29}, size_t{36}, pack.levels.size() - 1}) {
    const LevelDesc& level = pack.levels[i];
    const SolveResult whole = solveLevel(level);
    SolveLimits limits;
    limits.slice = 3;
    SolveSteps steps(level, std::nullopt, limits);
    int slices = 1;
    while (!steps.step()) ++slices;
    EXPECT_EQ(steps.result().solution, whole.solution) << level.file;
    EXPECT_EQ(steps.result().states, whole.states) << level.file;
    // Three states a slice, four swipes each: never much of the search in one frame.
    EXPECT_GE(static_cast<size_t>(slices) * 3 + 3, whole.swipes / 4) << level.file;
    EXPECT_GT(slices, 1) << level.file;
  }
  // The hint in slices: nothing until its last slice, then the next swipe once.
  const LevelDesc& finale = pack.levels.back();
  Session s({finale});
  s.step();
  s.settle();
  HintSearch h;
  h.start(finale, Board(s).save(), HintSearch::Mode::slices);
  int frames = 0;
  std::optional<SolveResult> r;
  while (!(r = h.take()) && frames < 100000) ++frames;
  ASSERT_TRUE(r);
  EXPECT_GT(frames, 10);
  EXPECT_EQ(r->solution, solveLevel(finale).solution);
  EXPECT_FALSE(h.running());
}

}  // namespace
}  // namespace tomeli
