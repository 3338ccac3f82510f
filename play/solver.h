// A breadth-first solver that plays the real game: the same engine, components and builder,
// headless at 1/60 s. Each swipe runs until the board is fully at rest; between swipes the
// level's state is saved and put back on the same live components, so no rule is written
// twice.
#pragma once
#include <cstddef>
#include <string>

#include "scenes/level_text.h"

namespace tomeli {

struct SolveLimits {
  int maxSwipes = 40;           // prove there is none within this many swipes
  size_t maxStates = 2000000;   // give up (unknown) beyond this many states
};

struct SolveResult {
  enum class Outcome { solved, noSolution, gaveUp } outcome = Outcome::gaveUp;
  std::string solution;  // "RULD..." when solved
  size_t states = 0;     // distinct states explored
  size_t swipes = 0;     // swipes played
  double seconds = 0;    // wall time
  std::string note;      // why it gave up, when it did
};

SolveResult solveLevel(const LevelDesc& level, const SolveLimits& limits = {});

}  // namespace tomeli
