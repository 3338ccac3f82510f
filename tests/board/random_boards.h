// Random small boards as level text: obstacles, gaps, colour paths of three colours, queues
// of blocks, targets, door pairs, rotators with arms, a changer with drops. Every board is
// made from one seed, so a failing one can be made again and kept as a fixed case.
#pragma once
#include <map>
#include <random>
#include <string>
#include <vector>

namespace tomeli::testing_boards {

struct RandomBoard {
  unsigned seed = 0;
  std::string text;  // a whole level file
};

// Which devices a board may hold; none: only obstacles, gaps, paths, blocks and targets.
enum DeviceKinds : unsigned { kNoDevices = 0, kDoors = 1, kRotators = 2, kChangers = 4, kAllDevices = 7 };

inline RandomBoard randomBoard(unsigned seed, unsigned devices = kAllDevices) {
  std::mt19937 rng(seed);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int cols = pick(3, 9), rows = pick(3, 9);
  const char colours[] = {'r', 'b', 'g'};
  const char pathSym[] = {'1', '2', '3'};  // path r, b, g

  std::vector<std::string> g(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), '.'));
  auto at = [&](int c, int r) -> char& { return g[static_cast<size_t>(r)][static_cast<size_t>(c)]; };
  const double obstacles = 0.05 + 0.15 * (pick(0, 100) / 100.0), pathsP = 0.05 + 0.2 * (pick(0, 100) / 100.0);
  const double blocksP = 0.1 + 0.25 * (pick(0, 100) / 100.0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      if (chance(0.04)) at(c, r) = '-';
      else if (chance(obstacles)) at(c, r) = '#';
      else if (chance(pathsP)) at(c, r) = pathSym[pick(0, 2)];
      else if (chance(blocksP)) at(c, r) = colours[pick(0, 2)];
      else if (chance(0.1)) at(c, r) = static_cast<char>(colours[pick(0, 2)] - 'a' + 'A');
    }
  auto freeCell = [&](int& c, int& r) {
    for (int tries = 0; tries < 40; ++tries) {
      c = pick(0, cols - 1);
      r = pick(0, rows - 1);
      if (at(c, r) == '.') return true;
    }
    return false;
  };

  std::string legend = "  1 = path r\n  2 = path b\n  3 = path g\n  7 = path r R\n  8 = path b B\n";
  // Sometimes a target on a path.
  for (int k = 0; k < 2; ++k) {
    int c, r;
    if (chance(0.2) && freeCell(c, r)) at(c, r) = k ? '8' : '7';
  }
  // Door pairs: the same symbol on two cells.
  for (char d : {'4', '5'}) {
    int c1, r1, c2, r2;
    if ((devices & kDoors) && chance(0.45) && freeCell(c1, r1)) {
      at(c1, r1) = d;
      if (freeCell(c2, r2)) at(c2, r2) = d;
      else at(c1, r1) = '.';
    }
  }
  legend += "  4 = door a\n  5 = door b\n";
  // Rotators, each with arms on some of the four cells beside its hub.
  struct Hub {
    char hub, arm;
    const char* way;
  };
  std::map<char, char> onArm;  // symbol of a block on an arm -> its colour
  for (Hub h : {Hub{'@', '+', "cw"}, Hub{'&', '*', "ccw"}}) {
    int c, r;
    if (!(devices & kRotators) || !chance(0.4) || !freeCell(c, r)) continue;
    at(c, r) = h.hub;
    int arms = 0;
    for (auto [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int ac = c + dc, ar = r + dr;
      if (ac < 0 || ar < 0 || ac >= cols || ar >= rows || !chance(0.6)) continue;
      char& cell = at(ac, ar);
      if (cell == '#' || cell == '-' || (cell >= '1' && cell <= '8') || cell == '@' || cell == '&' || cell == '+' ||
          cell == '*')
        continue;
      if (cell >= 'a' && cell <= 'z') {
        // A block that starts on an arm: one symbol a rotator, so one colour.
        const char sym = h.arm == '+' ? '(' : ')';
        if (!onArm.count(sym)) {
          onArm[sym] = cell;
          legend += std::string("  ") + sym + " = " + cell + " arm " + h.hub + "\n";
        }
        cell = onArm[sym] == cell ? sym : h.arm;
      } else {
        cell = h.arm;
      }
      ++arms;
    }
    legend += std::string("  ") + h.hub + " = rotator " + h.way + "\n  " + h.arm + " = arm " + h.hub + "\n";
    if (!arms) at(c, r) = '#';
  }
  // A colour changer and its drops, which fly to the paths of one symbol.
  {
    int c, r, dc, dr;
    if ((devices & kChangers) && chance(0.4) && freeCell(c, r)) {
      at(c, r) = '%';
      legend += std::string("  % = changer ") + colours[pick(0, 2)] + "\n";
      const char path = pathSym[pick(0, 2)];
      bool found = false;
      for (auto& row : g) found = found || row.find(path) != std::string::npos;
      if (!found && freeCell(dr, dc)) at(dr, dc) = path;
      if (freeCell(dc, dr)) {
        at(dc, dr) = '!';
        legend += std::string("  ! = obstacle drop % -> ") + path + "\n";
      } else {
        at(c, r) = '.';
        legend.resize(legend.rfind("  % ="));
      }
    }
  }

  // Targets need their blocks; at least one target.
  int blocks[3] = {0, 0, 0}, targets[3] = {0, 0, 0};
  auto colourIndex = [](char ch) { return ch == 'r' ? 0 : ch == 'b' ? 1 : 2; };
  for (auto& row : g)
    for (char ch : row) {
      if (ch >= 'a' && ch <= 'z') ++blocks[colourIndex(ch)];
      if (auto b = onArm.find(ch); b != onArm.end()) ++blocks[colourIndex(b->second)];
    }
  for (auto& row : g)
    for (char& ch : row) {
      int k = ch >= 'A' && ch <= 'Z' ? colourIndex(static_cast<char>(ch - 'A' + 'a')) : ch == '7' ? 0 : ch == '8' ? 1 : -1;
      if (k < 0) continue;
      if (targets[k] < blocks[k]) ++targets[k];
      else ch = ch == '7' ? '1' : ch == '8' ? '2' : '.';
    }
  if (targets[0] + targets[1] + targets[2] == 0) {
    int c, r;
    int k = blocks[0] ? 0 : blocks[1] ? 1 : blocks[2] ? 2 : -1;
    if (k < 0 && freeCell(c, r)) {
      at(c, r) = 'r';
      k = 0;
    }
    if (k >= 0 && freeCell(c, r)) at(c, r) = static_cast<char>('A' + (colours[k] - 'a'));
  }

  std::string text = "title: Random " + std::to_string(seed) +
                     "\npar: 1\nbase: #202020\nconnector: #808080\ncolor r: #ff0000\ncolor b: #0000ff\n"
                     "color g: #00ff00\nlegend:\n" +
                     legend + "grid:\n";
  for (auto& row : g) text += row + "\n";
  return {seed, text};
}

}  // namespace tomeli::testing_boards
