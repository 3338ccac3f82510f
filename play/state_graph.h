// The whole graph of a level's rest states, mapped on the real game: every state reachable
// from the start and where each of the four swipes leads from it. From the graph come the
// optimum and the measures of how hard a level is beyond its par: how many states there
// are, from how many of them no clear can be reached any more, how many first swipes
// already lose, and how many choices the player has along the shortest solution.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "scenes/level_text.h"

namespace tomeli {

struct ExploreLimits {
  size_t maxStates = 200000;  // give up beyond this many states
  bool checkBoards = true;    // check every rest state with boardAtRestViolations
  bool keepBlocks = false;    // keep where the blocks rest in every state
  // Play as a drawn game does: every look played out over its frames, each rest board checked
  // by boardAtRestViolations afresh. The reference the quicker mapping must match.
  bool asDrawn = false;
};

// A block at rest: its cell in board coordinates and its palette letter (0 if none matches).
struct RestBlock {
  int x = 0, z = 0;
  char colour = 0;
  friend bool operator==(const RestBlock&, const RestBlock&) = default;
};

struct StateGraph {
  static constexpr int kCleared = -1;  // an edge whose swipe clears the level
  enum class Outcome { complete, gaveUp } outcome = Outcome::gaveUp;
  bool clearedAtStart = false;          // the level is won before any swipe
  // By state (0 is the start), by swipe in the order right, left, up, down: the state the
  // swipe leads to, or kCleared.
  std::vector<std::array<int, 4>> next;
  std::vector<int> depth;     // swipes from the start
  std::vector<std::vector<RestBlock>> blocks;  // by state, when kept
  std::string broken;         // the first broken rest board met: "after RUL: two blocks on ..."
  std::string note;           // why it gave up
  double seconds = 0;
};

// Plays every swipe from every reachable state, breadth-first, in the solver's order.
StateGraph exploreLevel(const LevelDesc& level, const ExploreLimits& limits = {});

struct Difficulty {
  bool solvable = false;
  std::string solution;          // the shortest clear (the first found breadth-first)
  size_t states = 0;             // reachable rest states, the start among them
  size_t deadEnds = 0;           // states from which no clear can be reached
  int losingFirstSwipes = 0;     // of the four first swipes, those that lead to a dead end
  double branching = 0;          // mean live choices at each step of the shortest solution
  // The share of tries of kRandomSwipes swipes, each drawn at random from the four, that
  // clear the level: how far luck alone gets a player. Exact, from the graph.
  static constexpr int kRandomSwipes = 100;
  double randomClear = 0;
  double deadShare() const { return states ? static_cast<double>(deadEnds) / static_cast<double>(states) : 0; }
  int safeFirstSwipes() const { return 4 - losingFirstSwipes; }
};

// The measure of a complete graph. A live choice is a swipe that changes the state and keeps
// a clear within reach.
Difficulty measureGraph(const StateGraph& g);

// The devices that act while the swipes are played from the start ("doors", "rotator",
// "changer", in that order, space-separated; empty when none does).
std::string devicesUsed(const LevelDesc& level, const std::string& swipes);

// One line: "states 170, dead ends 12 (7%), losing first swipes 1/4, branching 2.4,
// random swipes clear 3%".
std::string difficultyLine(const Difficulty& d);

}  // namespace tomeli
