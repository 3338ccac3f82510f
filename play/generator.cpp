/*
 * Searches for levels by drawing random boards and putting each through a chain of tests. step()
 * repeats attempt() until one passes or the time is up; attempt() calls draw() for a layout,
 * text() to write it in the level format, and exploreLevel() twice, first to find where targets
 * can go and then to prove the finished level. Everything random comes from random_, so the order
 * of the draws is part of what a seed means: adding, dropping or moving one changes the levels
 * that follow. A level that passes goes into found_ and its canonical form into known_, which
 * keeps later steps from returning it again.
 */
#include "play/generator.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

#include "board/controls.h"
#include "devices/color_grabber.h"
#include "devices/rotator.h"
#include "play/canonical.h"
#include "play/session.h"

namespace tomeli {

namespace {

struct PaletteEntry {
  char letter;
  const char* hex;
};
// The order matters: blocks take their colours from the front, and the columns of kArmTargets
// follow the same order. A lower-case letter is a block in the grid, its capital the target.
constexpr PaletteEntry kPalette[] = {
    {'r', "#e63946"}, {'b', "#457b9d"}, {'g', "#2a9d8f"}, {'y', "#e9c46a"}, {'p', "#9b5de5"}};

// Legend symbols of the devices; the grid's own letters are blocks and targets. The first
// device of each kind keeps the symbol it always had, so an old seed draws the old board.
constexpr char kHubs[] = {'1', '7', '{'}, kArms[] = {'2', '8', '}'};
constexpr char kDoors[] = {'3', '9', '0'};
constexpr const char* kDoorNames[] = {"a", "b", "c"};
constexpr char kChangers[] = {'4', '!', '('}, kPainteds[] = {'5', '?', ')'};
constexpr char kPath = '6', kCube = '&';
// Symbols for a target laid on an arm's cell: by hub, by colour.
constexpr char kArmTargets[3][5] = {{'<', '>', '^', '~', '+'}, {'*', ',', ';', '$', '/'}, {'[', ']', '|', '_', '\\'}};
constexpr int kMaxDevices = 3;

// Gives the index of the hub that a plain arm symbol belongs to, or -1; the symbols in kArmTargets
// are not recognised.
int armHub(char c) {
  for (int h = 0; h < kMaxDevices; ++h)
    if (kArms[h] == c) return h;
  return -1;
}

}  // namespace

bool parsePieceMix(const std::string& text, GenerateOptions& o, std::string& error) {
  // The flags are cleared first, obstacles included, so "plain" or an empty text leaves them all
  // off. Device counts and the cube are not touched, and after an error the names read before it
  // stay set.
  o.obstacles = o.paths = o.doors = o.rotators = o.changers = false;
  std::stringstream in(text);
  for (std::string name; std::getline(in, name, ',');) {
    if (name == "plain" || name == "blocks") continue;
    bool* flag = name == "obstacles" ? &o.obstacles
                 : name == "paths"   ? &o.paths
                 : name == "doors"   ? &o.doors
                 : name == "rotators" ? &o.rotators
                 : name == "changers" ? &o.changers
                                      : nullptr;
    if (!flag) {
      error = "unknown piece '" + name + "' (use plain, obstacles, paths, doors, rotators, changers)";
      return false;
    }
    *flag = true;
  }
  return true;
}

std::string pieceMixName(const GenerateOptions& o) {
  std::string out;
  auto add = [&](bool on, const char* name) {
    if (on) out += (out.empty() ? "" : " ") + std::string(name);
  };
  add(o.obstacles, "obstacles");
  add(o.paths, "paths");
  add(o.doors, "doors");
  add(o.rotators, "rotators");
  add(o.changers, "changers");
  // The leading space is right because a piece that is on has already been named by add(), so the
  // text is not empty here.
  auto count = [&](bool on, int n, const char* name) {
    if (on && n > 1) out += " " + std::string(name) + " x" + std::to_string(n);
  };
  count(o.rotators, o.rotatorCount, "rotators");
  count(o.doors, o.doorPairs, "door pairs");
  count(o.changers, o.changerCount, "changers");
  add(o.cube, "cube");
  add(o.targetsOnArms && o.rotators, "targets on arms");
  return out.empty() ? "plain" : out;
}

bool parseDeviceList(const std::string& text, std::set<std::string>& devices, std::string& error) {
  devices.clear();
  std::stringstream in(text);
  for (std::string name; std::getline(in, name, ',');) {
    // Either spelling is brought to the one word that mustUse is compared by; repeated names
    // collapse in the set.
    if (name == "door") name = "doors";
    if (name == "rotators") name = "rotator";
    if (name == "changers") name = "changer";
    if (name != "doors" && name != "rotator" && name != "changer") {
      error = "unknown device '" + name + "' (use doors, rotator, changer)";
      return false;
    }
    devices.insert(name);
  }
  return true;
}

// Replays the swipes and compares each device before and after every one, collecting the changes
// in two lists of flags. Only a difference counts: a changer given the colour it already holds is
// not marked. A board without such devices passes, since all_of is true for an empty list.
bool everyRotatorAndChangerActs(const LevelDesc& level, const std::string& swipes) {
  Session s({level});
  s.step();
  s.settle();
  const auto rotators = s.world().findAll<Rotator>();
  const auto changers = s.world().findAll<ColorGrabber>();
  auto colourOf = [](const ColorGrabber* g) { return g->currentMaterial ? g->currentMaterial->color : pf::Color{}; };
  std::vector<bool> turned(rotators.size()), painted(changers.size());
  for (char c : swipes) {
    Directions d;
    if (!swipeFromChar(c, d) || s.won()) break;
    std::vector<pf::Quat> turns;
    for (const Rotator* r : rotators) turns.push_back(r->target());
    std::vector<pf::Color> held;
    for (const ColorGrabber* g : changers) held.push_back(colourOf(g));
    s.swipe(d);
    // Stepped by hand rather than settled, so that the clear does not run on past the board.
    for (int frame = 0; frame < 3600; ++frame) {
      Controls* ctl = s.controls();
      if (s.won() || (ctl && ctl->atRest() && s.world().idle())) break;
      s.step();
    }
    for (size_t i = 0; i < rotators.size(); ++i) turned[i] = turned[i] || !(rotators[i]->target() == turns[i]);
    for (size_t i = 0; i < changers.size(); ++i) painted[i] = painted[i] || !pf::sameColor(colourOf(changers[i]), held[i]);
  }
  return std::all_of(turned.begin(), turned.end(), [](bool b) { return b; }) &&
         std::all_of(painted.begin(), painted.end(), [](bool b) { return b; });
}

// The seed is read from options_, as the parameter has been moved from by then. This relies on
// options_ being declared before random_ in the class.
Generator::Generator(GenerateOptions options, std::set<std::string> known)
    : options_(std::move(options)), known_(std::move(known)), random_(options_.seed) {}

Generator::Layout Generator::draw() {
  const GenerateOptions& o = options_;
  Layout b;
  // The grid starts as solid border, two cells larger each way than the floor: a 6 by 6 floor
  // gives 8 by 8 cells, with the floor at 1 to 6.
  b.grid.assign(static_cast<size_t>(o.rows + 2), std::string(static_cast<size_t>(o.cols + 2), '#'));
  std::vector<std::pair<int, int>> free;  // (col, row) inside the border
  for (int r = 1; r <= o.rows; ++r)
    for (int c = 1; c <= o.cols; ++c) {
      b.grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = '.';
      free.emplace_back(c, r);
    }
  auto at = [&](std::pair<int, int> cell) -> char& {
    return b.grid[static_cast<size_t>(cell.second)][static_cast<size_t>(cell.first)];
  };
  // Puts a symbol on a random free cell and removes that cell from the list, so no two pieces
  // share one. On a full board it returns {-1, -1} without drawing a number. The erase keeps the
  // order of the rest, on which later picks depend.
  auto take = [&](char what) {
    if (free.empty()) return std::pair{-1, -1};
    const size_t i = static_cast<size_t>(random_.rangeInt(0, static_cast<int>(free.size())));
    auto cell = free[i];
    free.erase(free.begin() + static_cast<long>(i));
    at(cell) = what;
    return cell;
  };
  auto colour = [&] { return kPalette[random_.rangeInt(0, std::clamp(o.colours, 1, 5))].letter; };

  // A hub only where all four of its neighbours are free: then its arms never stand next to
  // another hub, which would make them that hub's arms too.
  auto takeHub = [&](char what) {
    std::vector<size_t> room;
    for (size_t i = 0; i < free.size(); ++i) {
      // Border cells are not in the free list, so a cell along the edge finds at most three
      // neighbours and is passed over.
      int around = 0;
      for (auto& f : free)
        around += std::abs(f.first - free[i].first) + std::abs(f.second - free[i].second) == 1 &&
                  b.grid[static_cast<size_t>(f.second)][static_cast<size_t>(f.first)] == '.';
      if (around == 4) room.push_back(i);
    }
    if (room.empty()) return std::pair{-1, -1};
    const size_t i = room[static_cast<size_t>(random_.rangeInt(0, static_cast<int>(room.size())))];
    auto cell = free[i];
    free.erase(free.begin() + static_cast<long>(i));
    at(cell) = what;
    return cell;
  };
  const int hubs = o.rotators ? std::clamp(o.rotatorCount, 1, kMaxDevices) : 0;
  for (int h = 0; h < hubs; ++h) {
    const char kHub = kHubs[h], kArm = kArms[h];
    // The first hub may stand at the edge, even in a corner with two free neighbours. Later hubs
    // need open surroundings; when no such cell is left, the board goes on with fewer hubs.
    const auto hub = h == 0 ? take(kHub) : takeHub(kHub);
    if (hub.first < 0) break;
    b.legend.push_back(std::string(1, kHub) + " = rotator " + (random_.rangeInt(0, 2) ? "cw" : "ccw"));
    b.legend.push_back(std::string(1, kArm) + " = arm " + kHub);
    const std::pair<int, int> around[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int arms = 1 + random_.rangeInt(0, 2);
    // Starts at a random side and goes round once, so 3 tries sides 3, 0, 1, 2. A side that is
    // taken or in the border is skipped, and a hub can end up with fewer arms than were drawn.
    for (int k = random_.rangeInt(0, 4), tried = 0; arms > 0 && tried < 4; k = (k + 1) % 4, ++tried) {
      std::pair<int, int> cell{hub.first + around[k].first, hub.second + around[k].second};
      // An arm beside another hub would belong to both.
      bool besideOther = false;
      for (auto& d : around) {
        // The side looked at may itself be border, so its neighbours can fall outside the grid and
        // need the range check.
        const int c = cell.first + d.first, r = cell.second + d.second;
        if (r >= 0 && r < static_cast<int>(b.grid.size()) && c >= 0 && c < static_cast<int>(b.grid[0].size()) &&
            std::pair{c, r} != hub && std::string(kHubs, kHubs + kMaxDevices).find(b.grid[static_cast<size_t>(r)][static_cast<size_t>(c)]) != std::string::npos)
          besideOther = true;
      }
      if (besideOther) continue;
      for (size_t i = 0; i < free.size(); ++i)
        if (free[i] == cell) {
          free.erase(free.begin() + static_cast<long>(i));
          at(cell) = kArm;
          --arms;
          break;
        }
    }
  }
  const int pairs = o.doors ? std::clamp(o.doorPairs, 1, kMaxDevices) : 0;
  for (int p = 0; p < pairs; ++p) {
    take(kDoors[p]);
    take(kDoors[p]);
    b.legend.push_back(std::string(1, kDoors[p]) + " = door " + kDoorNames[p]);
  }
  const int changers = o.changers ? std::clamp(o.changerCount, 1, kMaxDevices) : 0;
  for (int c = 0; c < changers; ++c) {
    take(kChangers[c]);
    take(kPainteds[c]);
    // The changer's colour and its path's first colour are drawn separately and may turn out
    // equal.
    b.legend.push_back(std::string(1, kChangers[c]) + " = changer " + colour());
    b.legend.push_back(std::string(1, kPainteds[c]) + " = path " + colour() + " drop " + kChangers[c] + " -> " + kPainteds[c]);
  }
  if (o.paths) {
    const int n = 1 + random_.rangeInt(0, 2);
    for (int i = 0; i < n; ++i) take(kPath);
    b.legend.push_back(std::string(1, kPath) + " = path " + colour());
  }
  // Colours are dealt in turn, so three blocks in two colours are r, b, r.
  for (int i = 0; i < o.blocks; ++i) take(kPalette[i % o.colours].letter);
  if (o.obstacles) {
    // The upper bound is exclusive, hence the 1: with 36 cells and 10 to 20 percent, n runs from 3
    // to 7. Obstacles come after the blocks and devices, so they cannot crowd those out.
    const int cells = o.cols * o.rows,
              n = random_.rangeInt(cells * o.obstacleShareMin / 100, cells * o.obstacleShareMax / 100 + 1);
    for (int i = 0; i < n; ++i) take('#');
  }
  if (o.cube) {
    take(kCube);
    b.legend.push_back(std::string(1, kCube) + " = cube");
  }
  return b;
}

// Writes the layout as a level file. Candidates carry par 1 as a placeholder until the proof has
// measured the real one.
std::string Generator::text(const Layout& b, int par) const {
  const std::string title = !options_.title.empty() ? options_.title
                            : options_.titlePrefix + " " + std::to_string(options_.seed) + "-" + std::to_string(serial_);
  std::string t = "title: " + title + "\npar: " + std::to_string(par) +
                  "\nstyle: slide\nbase: #1d3557\nconnector: #a8dadc\n";
  for (int i = 0; i < options_.colours; ++i) t += "color " + std::string(1, kPalette[i].letter) + ": " + kPalette[i].hex + "\n";
  if (!b.legend.empty()) {
    t += "legend:\n";
    for (auto& e : b.legend) t += "  " + e + "\n";
  }
  t += "grid:\n";
  for (auto& row : b.grid) t += row + "\n";
  return t;
}

// Runs one candidate through the tests and returns false at the first that fails. found_ and
// known_ change only after the last test, so a failed attempt leaves the previous level in place.
bool Generator::attempt() {
  ++stats_.candidates;
  const Layout b = draw();
  const int rows = static_cast<int>(b.grid.size());
  // Level rows count up from the bottom while the grid is stored top down: with 8 rows, z = 0 is
  // grid row 7.
  auto cellAt = [&](int x, int z) { return b.grid[static_cast<size_t>(rows - 1 - z)][static_cast<size_t>(x)]; };

  // The format asks for a target, so one is laid on a free cell to parse the board and
  // lifted off again before the board is mapped.
  Layout probe = b;
  bool laid = false;
  for (auto& row : probe.grid)
    for (char& c : row)
      if (!laid && c == '.') {
        c = static_cast<char>(kPalette[0].letter - 'a' + 'A');
        laid = true;
      }
  ParseResult parsed = parseLevel(text(probe, 1), "generated.lvl");
  if (!laid || !parsed.level) return false;
  // Mapping works on a copy with its targets removed, so the one laid for the parser has no
  // influence on which states are found.
  LevelDesc bare = *parsed.level;
  for (Cell& c : bare.cells)
    c.pieces.erase(std::remove_if(c.pieces.begin(), c.pieces.end(), [](const Piece& p) { return p.kind == PieceKind::target; }),
                   c.pieces.end());

  ExploreLimits limits;
  limits.maxStates = options_.maxStates;
  // The block positions of every state are needed below to choose where the targets go.
  limits.keepBlocks = true;
  const StateGraph g = exploreLevel(bare, limits);
  if (g.outcome != StateGraph::Outcome::complete) {
    ++stats_.tooLarge;
    return false;
  }
  if (!g.broken.empty()) {
    ++stats_.broken;
    stats_.lastBroken = g.broken;
    stats_.lastBrokenText = text(probe, 1);
    return false;
  }
  // With the default minStates of 0 this test drops nothing.
  if (g.next.size() < options_.minStates) {
    ++stats_.tooSmall;
    return false;
  }

  // The fewest swipes to each arrangement of the blocks (states come breadth-first, so the
  // first state of an arrangement is its nearest); targets can go under those in the range
  // whose blocks all rest on plain floor.
  // With targets on arms, at least one target must lie on a cell an arm starts on.
  const bool onArms = options_.targetsOnArms && options_.rotators;
  std::map<std::string, size_t> nearest;
  std::vector<size_t> far;
  for (size_t i = 0; i < g.blocks.size(); ++i) {
    std::vector<std::string> at;
    bool plain = true;
    int armed = 0;
    for (const RestBlock& rb : g.blocks[i]) {
      at.push_back(std::string(1, rb.colour) + std::to_string(rb.x) + "," + std::to_string(rb.z));
      // The range test must come before cellAt(), which indexes the grid unchecked. A block
      // without a colour letter rules the state out, as no target letter could be made for it.
      const bool inside = rb.colour && rb.z >= 0 && rb.z < rows && rb.x >= 0 && rb.x < static_cast<int>(b.grid[0].size());
      const bool arm = inside && onArms && armHub(cellAt(rb.x, rb.z)) >= 0;
      armed += arm;
      // Cells are judged by the drawn grid, so a cell where a block started holds its letter and
      // cannot take a target.
      plain = plain && inside && (cellAt(rb.x, rb.z) == '.' || arm);
    }
    // Sorting makes the key independent of block order, so two red blocks that have swapped places
    // count as the same arrangement.
    std::sort(at.begin(), at.end());
    std::string key;
    for (auto& a : at) key += a + ";";
    if (!nearest.emplace(key, i).second) continue;
    if (plain && (!onArms || armed > 0) && g.depth[i] >= options_.parMin && g.depth[i] <= options_.parMax) far.push_back(i);
  }
  if (far.empty()) {
    ++stats_.tooShallow;
    return false;
  }
  Layout finished = b;
  for (const RestBlock& rb : g.blocks[far[static_cast<size_t>(random_.rangeInt(0, static_cast<int>(far.size())))]]) {
    char& cell = finished.grid[static_cast<size_t>(rows - 1 - rb.z)][static_cast<size_t>(rb.x)];
    const char target = static_cast<char>(rb.colour - 'a' + 'A');
    if (const int hub = armHub(cell); hub >= 0) {
      // The arm's cell gets a symbol of its own: the same arm with the target under it.
      const int colourIndex = static_cast<int>(std::find_if(std::begin(kPalette), std::end(kPalette), [&](const PaletteEntry& e) {
                                                  return e.letter == rb.colour;
                                                }) - std::begin(kPalette));
      // For a green block on the first hub's arm the symbol is '^' and the entry "^ = arm 1 G".
      // Two such cells share the symbol, so the entry is added once.
      const char symbol = kArmTargets[hub][colourIndex];
      const std::string entry = std::string(1, symbol) + " = arm " + kHubs[hub] + " " + target;
      if (std::find(finished.legend.begin(), finished.legend.end(), entry) == finished.legend.end())
        finished.legend.push_back(entry);
      cell = symbol;
    } else {
      cell = target;
    }
  }

  ParseResult level = parseLevel(text(finished, 1), "generated.lvl");
  if (!level.level) return false;
  // Twins are looked up before the proof, which spares a second mapping for a puzzle already
  // known.
  const std::string form = canonicalForm(*level.level);
  if (known_.count(form)) {
    ++stats_.twins;
    return false;
  }
  // The proof: the finished level on the real game, targets and all.
  ++stats_.proofs;
  limits.keepBlocks = false;
  // The proof may take four times as many states, 20000 by default. A graph beyond that drops the
  // candidate without a counter of its own.
  limits.maxStates = options_.maxStates * 4;
  const StateGraph proof = exploreLevel(*level.level, limits);
  if (!proof.broken.empty()) {
    ++stats_.broken;
    stats_.lastBroken = proof.broken;
    stats_.lastBrokenText = text(finished, 1);
    return false;
  }
  if (proof.outcome != StateGraph::Outcome::complete) return false;
  const Difficulty d = measureGraph(proof);
  // Par is the length of the solution found on the finished level, not the depth of the chosen
  // state, so the range is checked again.
  const int par = static_cast<int>(d.solution.size());
  if (!d.solvable || par < options_.parMin || par > options_.parMax) return false;
  if (d.states < options_.minStates) {
    ++stats_.tooSmall;
    return false;
  }
  if (d.randomClear > options_.maxLuck) {
    ++stats_.tooLucky;
    return false;
  }
  if (!options_.mustUse.empty()) {
    std::stringstream used(devicesUsed(*level.level, d.solution));
    std::set<std::string> acting;
    for (std::string w; used >> w;) acting.insert(w);
    // std::includes needs both sides sorted, which std::set guarantees. If doors and rotator are
    // asked for and only rotator acts, the level is dropped.
    if (!std::includes(acting.begin(), acting.end(), options_.mustUse.begin(), options_.mustUse.end())) {
      ++stats_.devicesUnused;
      return false;
    }
  }
  // The test above goes by kind of device, this one by each device on the board. It replays the
  // solution, so it runs last.
  if (options_.everyDevice && !everyRotatorAndChangerActs(*level.level, d.solution)) {
    ++stats_.spareDevices;
    return false;
  }
  // The text is written again with the measured par, and the parsed level, still holding the
  // placeholder 1, is given the same value.
  found_.text = text(finished, par);
  found_.level = *level.level;
  found_.level.par = par;
  found_.difficulty = d;
  known_.insert(form);
  return true;
}

// At least one candidate is tried even with a budget of zero. The random source carries on between
// calls, so the budget decides how the work is spread over calls, not which levels come out.
bool Generator::step(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    if (attempt()) {
      // Raised only after a success, so titles number the levels found, not the candidates:
      // "Generated 1-1", then "Generated 1-2".
      ++serial_;
      return true;
    }
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

}  // namespace tomeli
