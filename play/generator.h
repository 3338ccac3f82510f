// A generator of proven levels: it lays out boards from a mix of pieces, maps every one on the
// real game (play/state_graph.h), and keeps those whose optimum lies in the asked range, that
// never reach a broken board and that are no twin of a level already known.
//
// Construct, then prove, with the targets laid last. A board is drawn at random with its
// blocks and devices but no targets, and the real game maps every rest state it can reach.
// A state whose fewest swipes from the start lie in the par range is picked, and the targets
// are laid under its blocks, so the level is known to clear. The finished level is then
// mapped again, targets and all, and kept only if its optimum is in the range, it never
// reaches a broken board and it is no twin. Reverse play from a solved board was the other
// way: it would need the slides run backwards, a second model of the rules beside the game's
// own, and a door's send, a turn or a changer's paint has no simple inverse; its levels
// would still have to be proved forwards. Random boards with random targets are mostly
// unsolvable or short, so laying targets under a far state is what makes the search pay.
//
// Everything is drawn from one seeded source and every proof is deterministic, so the same
// options give the same levels on every machine.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/random.h"
#include "play/state_graph.h"
#include "scenes/level_text.h"

namespace tomeli {

struct GenerateOptions {
  bool obstacles = true, paths = false, doors = false, rotators = false, changers = false;
  // How many of each device a board gets when its piece is in the mix: rotator hubs (each
  // with one or two arms), door pairs and changers (each painting a path of its own).
  int rotatorCount = 1, doorPairs = 1, changerCount = 1;
  bool cube = false;             // a keyboard cube on a free cell (it plays no part in swipes)
  bool targetsOnArms = false;    // targets may also lie on the cells the arms start on
  int cols = 6, rows = 6;  // the floor inside the drawn border
  // The share of the floor, in percent, that obstacles take (drawn between the two).
  int obstacleShareMin = 10, obstacleShareMax = 20;
  int colours = 2;         // 1 to 5
  int blocks = 3;          // each with a target of its colour; at least one of each colour
  int parMin = 8, parMax = 12;
  uint64_t seed = 1;
  size_t maxStates = 5000;  // a candidate with a larger graph is dropped unproved
  size_t minStates = 0;     // a level with fewer reachable states is dropped
  double maxLuck = 1.0;     // a level that random swipes clear more often (Difficulty::randomClear) is dropped
  // Devices that must act on the shortest solution ("doors", "rotator", "changer", as
  // devicesUsed names them); a level whose solution leaves one out is dropped.
  std::set<std::string> mustUse;
  // Every rotator on the board turns and every changer takes a new colour on the shortest
  // solution: none of them is a spare.
  bool everyDevice = false;
  std::string titlePrefix = "Generated";  // titles read "Generated <seed>-<n>"
  std::string title;                      // or this one for every level, when given
};

// Parses "obstacles,paths,doors" (also "plain": no obstacles) into the options; false and
// `error` on an unknown name.
bool parsePieceMix(const std::string& text, GenerateOptions& options, std::string& error);
// "obstacles paths doors" (or "plain"); counts above one and the cube are named too
// ("rotators x2 changers x2 cube").
std::string pieceMixName(const GenerateOptions& options);
// Whether every rotator turns and every changer takes a new colour while `swipes` are played
// from the start.
bool everyRotatorAndChangerActs(const LevelDesc& level, const std::string& swipes);
// Parses "doors,rotator,changer" into the devices a solution must use; false and `error`
// on an unknown name.
bool parseDeviceList(const std::string& text, std::set<std::string>& devices, std::string& error);

struct GeneratedLevel {
  std::string text;  // the level file, par included
  LevelDesc level;
  Difficulty difficulty;
};

struct GeneratorStats {
  // Boards drawn and mapped; of them, dropped because they can break the board, map to too
  // many states or too few, reach no state at the range's distance, or make a twin; and
  // levels proved.
  size_t candidates = 0, broken = 0, tooLarge = 0, tooSmall = 0, tooShallow = 0, twins = 0, proofs = 0;
  // Proved levels dropped because luck clears them too often, their shortest solution
  // leaves out a device it must use, or a rotator or changer of theirs is a spare.
  size_t tooLucky = 0, devicesUnused = 0, spareDevices = 0;
  std::string lastBroken;      // what broke the last board dropped for it
  std::string lastBrokenText;  // and that board as a level file (a board mapped without
                               // targets carries one, laid on a free cell for the format)
};

// Steps a search; one call proves at most a few candidates, so a caller without threads
// can spread the work over frames.
class Generator {
 public:
  // `known`: canonical forms (play/canonical.h) of levels that must not come again.
  Generator(GenerateOptions options, std::set<std::string> known = {});
  // Tries candidates until `seconds` have passed or a level is found (true). A candidate is
  // not cut short, so a call may overrun by one candidate (two mappings of its graph).
  bool step(double seconds);
  // The level found by the last step that returned true.
  const GeneratedLevel& level() const { return found_; }
  const GeneratorStats& stats() const { return stats_; }

 // A candidate as level text: the grid rows (border included) and the legend's entries.
  struct Layout {
    std::vector<std::string> grid, legend;
  };

 private:
  Layout draw();
  std::string text(const Layout& b, int par) const;
  // Maps one drawn board and, when a far state is found, lays the targets and proves the
  // level into found_.
  bool attempt();

  GenerateOptions options_;
  std::set<std::string> known_;
  pf::Random random_;
  int serial_ = 1;
  GeneratedLevel found_;
  GeneratorStats stats_;
};

}  // namespace tomeli
