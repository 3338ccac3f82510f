#include "play/generator.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <utility>

#include "play/canonical.h"

namespace tomeli {

namespace {

struct PaletteEntry {
  char letter;
  const char* hex;
};
constexpr PaletteEntry kPalette[] = {{'r', "#e63946"}, {'b', "#457b9d"}, {'g', "#2a9d8f"}, {'y', "#e9c46a"}};

// Legend symbols of the devices; the grid's own letters are blocks and targets.
constexpr char kHub = '1', kArm = '2', kDoor = '3', kChanger = '4', kPainted = '5', kPath = '6';

}  // namespace

bool parsePieceMix(const std::string& text, GenerateOptions& o, std::string& error) {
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
  return out.empty() ? "plain" : out;
}

Generator::Generator(GenerateOptions options, std::set<std::string> known)
    : options_(std::move(options)), known_(std::move(known)), random_(options_.seed) {}

Generator::Layout Generator::draw() {
  const GenerateOptions& o = options_;
  Layout b;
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
  auto take = [&](char what) {
    if (free.empty()) return std::pair{-1, -1};
    const size_t i = static_cast<size_t>(random_.rangeInt(0, static_cast<int>(free.size())));
    auto cell = free[i];
    free.erase(free.begin() + static_cast<long>(i));
    at(cell) = what;
    return cell;
  };
  auto colour = [&] { return kPalette[random_.rangeInt(0, o.colours)].letter; };

  if (o.rotators) {
    const auto hub = take(kHub);
    b.legend.push_back(std::string(1, kHub) + " = rotator " + (random_.rangeInt(0, 2) ? "cw" : "ccw"));
    b.legend.push_back(std::string(1, kArm) + " = arm " + kHub);
    const std::pair<int, int> around[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int arms = 1 + random_.rangeInt(0, 2);
    for (int k = random_.rangeInt(0, 4), tried = 0; arms > 0 && tried < 4; k = (k + 1) % 4, ++tried) {
      std::pair<int, int> cell{hub.first + around[k].first, hub.second + around[k].second};
      for (size_t i = 0; i < free.size(); ++i)
        if (free[i] == cell) {
          free.erase(free.begin() + static_cast<long>(i));
          at(cell) = kArm;
          --arms;
          break;
        }
    }
  }
  if (o.doors) {
    take(kDoor);
    take(kDoor);
    b.legend.push_back(std::string(1, kDoor) + " = door a");
  }
  if (o.changers) {
    take(kChanger);
    take(kPainted);
    b.legend.push_back(std::string(1, kChanger) + " = changer " + colour());
    b.legend.push_back(std::string(1, kPainted) + " = path " + colour() + " drop " + kChanger + " -> " + kPainted);
  }
  if (o.paths) {
    const int n = 1 + random_.rangeInt(0, 2);
    for (int i = 0; i < n; ++i) take(kPath);
    b.legend.push_back(std::string(1, kPath) + " = path " + colour());
  }
  for (int i = 0; i < o.blocks; ++i) take(kPalette[i % o.colours].letter);
  if (o.obstacles) {
    const int cells = o.cols * o.rows, n = random_.rangeInt(cells / 10, cells / 5 + 1);
    for (int i = 0; i < n; ++i) take('#');
  }
  return b;
}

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

bool Generator::attempt() {
  ++stats_.candidates;
  const Layout b = draw();
  const int rows = static_cast<int>(b.grid.size());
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
  LevelDesc bare = *parsed.level;
  for (Cell& c : bare.cells)
    c.pieces.erase(std::remove_if(c.pieces.begin(), c.pieces.end(), [](const Piece& p) { return p.kind == PieceKind::target; }),
                   c.pieces.end());

  ExploreLimits limits;
  limits.maxStates = options_.maxStates;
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
  if (g.next.size() < options_.minStates) {
    ++stats_.tooSmall;
    return false;
  }

  // The fewest swipes to each arrangement of the blocks (states come breadth-first, so the
  // first state of an arrangement is its nearest); targets can go under those in the range
  // whose blocks all rest on plain floor.
  std::map<std::string, size_t> nearest;
  std::vector<size_t> far;
  for (size_t i = 0; i < g.blocks.size(); ++i) {
    std::vector<std::string> at;
    bool plain = true;
    for (const RestBlock& rb : g.blocks[i]) {
      at.push_back(std::string(1, rb.colour) + std::to_string(rb.x) + "," + std::to_string(rb.z));
      plain = plain && rb.colour && rb.z >= 0 && rb.z < rows && cellAt(rb.x, rb.z) == '.';
    }
    std::sort(at.begin(), at.end());
    std::string key;
    for (auto& a : at) key += a + ";";
    if (!nearest.emplace(key, i).second) continue;
    if (plain && g.depth[i] >= options_.parMin && g.depth[i] <= options_.parMax) far.push_back(i);
  }
  if (far.empty()) {
    ++stats_.tooShallow;
    return false;
  }
  Layout finished = b;
  for (const RestBlock& rb : g.blocks[far[static_cast<size_t>(random_.rangeInt(0, static_cast<int>(far.size())))]])
    finished.grid[static_cast<size_t>(rows - 1 - rb.z)][static_cast<size_t>(rb.x)] = static_cast<char>(rb.colour - 'a' + 'A');

  ParseResult level = parseLevel(text(finished, 1), "generated.lvl");
  if (!level.level) return false;
  const std::string form = canonicalForm(*level.level);
  if (known_.count(form)) {
    ++stats_.twins;
    return false;
  }
  // The proof: the finished level on the real game, targets and all.
  ++stats_.proofs;
  limits.keepBlocks = false;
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
  const int par = static_cast<int>(d.solution.size());
  if (!d.solvable || par < options_.parMin || par > options_.parMax) return false;
  if (d.states < options_.minStates) {
    ++stats_.tooSmall;
    return false;
  }
  found_.text = text(finished, par);
  found_.level = *level.level;
  found_.level.par = par;
  found_.difficulty = d;
  known_.insert(form);
  return true;
}

bool Generator::step(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    if (attempt()) {
      ++serial_;
      return true;
    }
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

}  // namespace tomeli
