// A breadth-first solver that plays the real game: the same engine, components and builder,
// headless at 1/60 s. Each swipe runs until the board is logically at rest (swipe_end.h);
// between swipes the level's state is saved and put back on the same live components, so no
// rule is written twice. Every state it explores is checked against the invariants of a board at rest: a
// level that can reach a broken board is reported with the swipes that reach it.
#pragma once
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "play/board_state.h"
#include "platform/routine.h"
#include "scenes/level_text.h"

namespace tomeli {

struct SolveLimits {
  int maxSwipes = 40;           // prove there is none within this many swipes
  size_t maxStates = 2000000;   // give up (unknown) beyond this many states
  const std::atomic<bool>* stop = nullptr;  // give up as soon as it is set (from another thread)
  size_t slice = 0;  // SolveSteps: states explored in one step (at least one)
  // Explore every state reachable within maxSwipes, not only up to the first clear, so that
  // the invariants are checked on all of them.
  bool wholeSpace = false;
  // Play every swipe on until nothing at all is pending: the reference the stop is checked by.
  bool playToIdle = false;
};

struct SolveResult {
  enum class Outcome { solved, noSolution, gaveUp, broken } outcome = Outcome::gaveUp;
  std::string solution;  // "RULD..." when solved; when broken, the swipes that break the board
  size_t states = 0;     // distinct states explored
  size_t swipes = 0;     // swipes played
  double seconds = 0;    // wall time
  size_t trail = 0;      // a hash of every state's key in the order explored
  std::string note;      // why it gave up, when it did
  std::vector<std::string> violations;  // when broken: what is wrong with the board at rest
};

SolveResult solveLevel(const LevelDesc& level, const SolveLimits& limits = {});

// The same search from a state of the level at rest, saved from any game playing it (a hint
// from the board as it stands).
SolveResult solveFrom(const LevelDesc& level, const BoardState& from, const SolveLimits& limits = {});

// The same search a slice at a time, for a frame loop with no thread to spare: the first
// slice runs in the constructor, each step() runs the next, and the search holds its own
// game meanwhile.
class SolveSteps {
 public:
  SolveSteps(LevelDesc level, std::optional<BoardState> from, const SolveLimits& limits);
  ~SolveSteps();
  SolveSteps(const SolveSteps&) = delete;
  SolveSteps& operator=(const SolveSteps&) = delete;
  // True once the search has ended; result() then holds what it found.
  bool done() const { return task_.done(); }
  bool step();
  const SolveResult& result() const { return result_; }

 private:
  LevelDesc level_;
  std::optional<BoardState> from_;
  SolveLimits limits_;
  SolveResult result_;
  pf::Routine task_;
};

}  // namespace tomeli
