// The game's slides against the reference reading of the rules as written, on random boards
// played on the real game: before every swipe the reference works out each block's end
// from the board as built (the builder's resting points, obstacles, the closed edge, paths,
// blocks). Each line of blocks is judged on its own: where its written result is sound (the
// invariants of a board at rest, and the line packs), the game must end every block of it
// exactly there; where it is not, the fault is counted by its kind. A line where the written
// rules rest a block on a path of its own colour is counted apart: the game rests no block
// on a path (a changer could repaint the path under it). Seeded: a mismatch prints its
// seed, its swipes and the board. By hand, TOMELI_DIFF_BOARDS and TOMELI_DIFF_SEED run more
// boards or others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>

#include "board/board_ground.h"
#include "board/movement.h"
#include "play/session.h"
#include "random_boards.h"
#include "scenes/board_text.h"
#include "scenes/level_text.h"
#include "written_slides.h"

namespace tomeli {
namespace {

using testing_boards::Ahead;

unsigned fromEnv(const char* name, unsigned fallback) {
  const char* v = std::getenv(name);
  return v && *v ? static_cast<unsigned>(std::strtoul(v, nullptr, 10)) : fallback;
}

// A long row or column of obstacles, gaps, paths of two or three colours and queues of
// blocks of those colours, with a row of floor or a second such row beside it so that the
// resting points come from the line itself and not only from the board's edge.
testing_boards::RandomBoard randomStrip(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  const int len = pick(4, 20), lines = pick(1, 3), colours = pick(2, 3);
  const char blockOf[] = {'r', 'b', 'g'}, pathOf[] = {'1', '2', '3'};
  const double obstacles = 0.04 + 0.12 * chance(0.5), paths = 0.1 + 0.25 * chance(0.6), blocks = 0.2 + 0.3 * chance(0.5);
  std::vector<std::string> g;
  for (int l = 0; l < lines; ++l) {
    std::string row(static_cast<size_t>(len), '.');
    const bool plain = l != 1 && lines > 1 && chance(0.5);  // floor beside the line
    for (char& ch : row) {
      if (plain) ch = chance(0.1) ? '#' : '.';
      else if (chance(0.03)) ch = '-';
      else if (chance(obstacles)) ch = '#';
      else if (chance(paths)) ch = pathOf[pick(0, colours - 1)];
      else if (chance(blocks)) ch = blockOf[pick(0, colours - 1)];
    }
    g.push_back(row);
  }
  // One target, of a colour that has a block, on a free cell: the level must be clearable.
  std::string letters;
  for (auto& row : g)
    for (char ch : row)
      if (ch >= 'a' && ch <= 'z') letters += ch;
  if (letters.empty()) {
    g[0][0] = 'r';
    letters = "r";
  }
  for (int tries = 0; tries < 60; ++tries) {
    char& ch = g[static_cast<size_t>(pick(0, lines - 1))][static_cast<size_t>(pick(0, len - 1))];
    if (ch != '.') continue;
    ch = static_cast<char>(letters[static_cast<size_t>(pick(0, static_cast<int>(letters.size()) - 1))] - 'a' + 'A');
    break;
  }
  if (chance(0.5)) {  // a column instead of a row
    std::vector<std::string> t(static_cast<size_t>(len), std::string(static_cast<size_t>(lines), '.'));
    for (int r = 0; r < lines; ++r)
      for (int c = 0; c < len; ++c) t[static_cast<size_t>(c)][static_cast<size_t>(r)] = g[static_cast<size_t>(r)][static_cast<size_t>(c)];
    g = t;
  }
  std::string text = "title: Strip " + std::to_string(seed) +
                     "\npar: 1\nbase: #202020\nconnector: #808080\ncolor r: #ff0000\ncolor b: #0000ff\n"
                     "color g: #00ff00\nlegend:\n  1 = path r\n  2 = path b\n  3 = path g\ngrid:\n";
  for (auto& row : g) text += row + "\n";
  return {seed, text};
}

// The board as the rays see it, read from the scene.
struct Scene {
  std::vector<pf::Color> colours;  // colour ids are 1 + index here
  std::map<CellXZ, Ahead> cells;
  std::vector<std::pair<Movement*, CellXZ>> blocks;

  int idOf(const pf::Color& c) {
    for (size_t i = 0; i < colours.size(); ++i)
      if (pf::sameColor(colours[i], c)) return static_cast<int>(i) + 1;
    colours.push_back(c);
    return static_cast<int>(colours.size());
  }

  explicit Scene(const pf::World& world) {
    for (const pf::GameObject* o : world.findAllWithTag("Wall")) cells[cellAt(o->transform().position())].wall = true;
    for (const pf::GameObject* o : world.findAllWithTag("BlockRay")) cells[cellAt(o->transform().position())].blocker = true;
    for (const pf::GameObject* o : world.findAllWithTag("ColorPath"))
      cells[cellAt(o->transform().position())].path = idOf(pathColor(o->transform()));
    for (Movement* m : world.findAll<Movement>()) {
      const CellXZ c = cellAt(m->transform().position());
      cells[c].block = idOf(m->myColor);
      blocks.push_back({m, c});
    }
  }

  // The 20 cells ahead of `from` in direction d.
  std::vector<Ahead> line(CellXZ from, Directions d) const {
    const pf::Vec3 u = unitOf(d);
    std::vector<Ahead> out;
    for (long k = 1; k <= 20; ++k) {
      auto it = cells.find({from.first + k * std::lround(u.x), from.second + k * std::lround(u.z)});
      out.push_back(it == cells.end() ? Ahead{} : it->second);
    }
    return out;
  }
};

std::string cellText(CellXZ c) { return "(" + std::to_string(c.first) + ", " + std::to_string(c.second) + ")"; }

// The block's colour, then the cells ahead as text, nearest first: '.' nothing, '|' a
// resting point, '#' a blocker, a digit a path of that colour id, a letter a block ('a' is
// colour 1); a cell that holds two of them in brackets.
std::string lineText(int me, const std::vector<Ahead>& line) {
  std::string s = std::string(1, static_cast<char>('a' + me - 1)) + " ";
  size_t last = 0;
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i].wall || line[i].blocker || line[i].path || line[i].block) last = i + 1;
  for (size_t i = 0; i < last; ++i) {
    const Ahead& a = line[i];
    std::string c;
    if (a.block) c += static_cast<char>('a' + a.block - 1);
    if (a.wall) c += '|';
    if (a.blocker) c += '#';
    if (a.path) c += static_cast<char>('0' + a.path);
    s += c.empty() ? "." : c.size() == 1 ? c : "(" + c + ")";
  }
  return s;
}

// The kinds of fault of a result of the rules as written. Besides the invariants of a board at rest, a line must pack: a block stops only where a
// wall, an obstacle, a path of another colour or a block stops it. It does not stop short
// for a block ahead that does not come to rest in front of it, nor in front of a path of its
// own colour while there is room beyond the path.
enum Fault {
  kStacked,
  kOnClosed,
  kOutside,
  kOnOtherPath,
  kPassesObstacle,
  kPassesBlock,
  kBackwards,
  kStopsShort,
  kStopsAtOwnPath,
  kFaults
};
const char* const kFaultNames[] = {"two blocks on one cell",
                                   "a block on an obstacle",
                                   "a block outside the board",
                                   "a block on a path of another colour",
                                   "a block passing an obstacle",
                                   "a block passing another block",
                                   "a block moving against the swipe",
                                   "a block stopping short of free floor",
                                   "a block stopping in front of a path of its colour with room beyond"};

struct Figures {
  int boards = 0, swipes = 0, lines = 0, soundLines = 0, unsoundLines = 0, blocksCompared = 0;
  int faults[kFaults] = {};
  int onOwnPath = 0;    // otherwise sound, but a block comes to rest on a path of its own colour
  int packingOnly = 0;  // the board at rest would be sound, but the line does not pack
  int apartKept = 0;    // of these two kinds, lines that the game ends as written all the same
};

// One line of blocks in a swipe (a row for right and left, a column for up and down): where
// each block starts and where the rules as written end it, nearest the line's end first.
struct LineResult {
  std::vector<std::pair<Movement*, long>> ends;  // along-value of the end
  std::string text;                              // the lines ahead, for a failure
  bool faults[kFaults] = {};
  bool ownPath = false;
  bool sound(int upTo = kFaults) const {
    for (int g = 0; g < upTo; ++g)
      if (faults[g]) return false;
    return true;
  }
};

// Plays one board with random swipes; returns the failure text, empty when the game kept
// every sound line of the rules as written.
std::string playBoard(const testing_boards::RandomBoard& b, int swipes, Figures& f) {
  ParseResult parsed = parseLevel(b.text, "random.lvl");
  if (!parsed.level) return {};
  ++f.boards;
  Session s({*parsed.level});
  s.step();
  std::mt19937 rng(b.seed ^ 0x2545f491u);
  std::string history;
  for (int i = 0; i < swipes; ++i) {
    if (!s.settle(60)) return "seed " + std::to_string(b.seed) + ": the board never came to rest\n" + b.text;
    if (s.won()) return {};
    const Directions d = static_cast<Directions>(std::uniform_int_distribution<int>(0, 3)(rng));
    const std::string before = boardText(s.world(), *parsed.level);
    Scene scene(s.world());
    const BoardGround ground(s.world());
    const pf::Vec3 u = unitOf(d);
    const long ux = std::lround(u.x), uz = std::lround(u.z);
    const bool rows = d == Directions::right || d == Directions::left;
    auto alongOf = [&](CellXZ c) { return c.first * ux + c.second * uz; };
    // Lines by their fixed coordinate; blocks in each by their place, farthest first.
    std::map<long, std::map<long, Movement*, std::greater<>>> byLine;
    for (auto& [m, from] : scene.blocks) byLine[rows ? from.second : from.first][alongOf(from)] = m;
    std::vector<LineResult> results;
    for (auto& [fixed, blocks] : byLine) {
      LineResult r;
      long ahead = 1L << 20;  // the end of the block just ahead
      for (auto& [a, m] : blocks) {
        const CellXZ from = cellAt(m->transform().position());
        const int me = scene.idOf(m->myColor);
        const auto line = scene.line(from, d);
        const long k = testing_boards::writtenSlideEnd(me, line).value_or(0);
        const CellXZ to{from.first + k * ux, from.second + k * uz};
        r.ends.push_back({m, a + k});
        r.text += "  " + cellText(from) + " " + lineText(me, line) + " -> " + cellText(to) + "\n";
        r.faults[kStacked] |= a + k == ahead;
        r.faults[kPassesBlock] |= a + k > ahead;
        r.faults[kOnClosed] |= ground.closed(to);
        r.faults[kOutside] |= !ground.closed(to) && !ground.floor(to);
        if (const pf::Color* p = ground.path(to)) (pf::sameColor(*p, m->myColor) ? r.ownPath : r.faults[kOnOtherPath]) = true;
        for (long j = 1; j < k; ++j) r.faults[kPassesObstacle] |= line[static_cast<size_t>(j - 1)].blocker;
        r.faults[kBackwards] |= k < 0;
        // The cell in front of its end: free floor, or paths of its colour and free floor
        // beyond them (no block of the line ends on free floor; the one ahead is farther).
        auto freeAt = [&](long j) {
          const CellXZ c{from.first + j * ux, from.second + j * uz};
          return ground.floor(c) && !ground.closed(c) && !ground.path(c) && a + j != ahead;
        };
        auto ownPathAt = [&](long j) {
          const pf::Color* p = ground.path({from.first + j * ux, from.second + j * uz});
          return p && pf::sameColor(*p, m->myColor);
        };
        r.faults[kStopsShort] |= k + 1 <= 20 && freeAt(k + 1);
        long j = k + 1;
        while (j <= 20 && ownPathAt(j)) ++j;
        r.faults[kStopsAtOwnPath] |= j > k + 1 && j <= 20 && freeAt(j);
        ahead = a + k;
      }
      ++f.lines;
      for (int g = 0; g < kFaults; ++g) f.faults[g] += r.faults[g];
      ++(r.sound() ? f.soundLines : f.unsoundLines);
      f.onOwnPath += r.sound() && r.ownPath;
      f.packingOnly += !r.sound() && r.sound(kStopsShort);
      results.push_back(std::move(r));
    }

    history += swipeChar(d);
    s.swipe(d);
    ++f.swipes;
    if (!s.settle(60)) return "seed " + std::to_string(b.seed) + ": the board never came to rest\n" + b.text;
    if (s.won()) s.step(150);  // what still travels comes to rest before the next level
    std::string wrong;
    for (const LineResult& r : results) {
      if (!r.sound(kStopsShort)) continue;
      const bool compared = r.sound() && !r.ownPath;
      bool same = true;
      for (auto& [m, end] : r.ends) {
        f.blocksCompared += compared;
        same = same && alongOf(cellAt(m->transform().position())) == end;
      }
      if (compared && !same) wrong += r.text;
      f.apartKept += !compared && same;
    }
    if (!wrong.empty())
      return "seed " + std::to_string(b.seed) + ", swipes '" + history + "': the game differs from the rules as written\n" +
             b.text + "board before the last swipe:\n" + before + "the lines that differ, by the rules as written:\n" +
             wrong + "board now:\n" + boardText(s.world(), *parsed.level);
  }
  return {};
}

// The reference reading on the lines of the rules' own examples and of the faults they keep:
// cells ahead of a block, space-separated: '.' nothing, '|' a resting point, '#' a blocker,
// 'R'/'B' a red/blue path, 'r'/'b' a red/blue block (a token may hold two, "b|").
struct WrittenCase {
  const char* name;
  char me;
  const char* ahead;
  int end;  // units ahead, 0: it cannot move
};

std::vector<Ahead> aheadOf(const std::string& text) {
  std::vector<Ahead> line;
  size_t i = 0;
  while (i < text.size()) {
    const size_t j = std::min(text.find(' ', i), text.size());
    Ahead a;
    for (char c : text.substr(i, j - i)) {
      if (c == '|') a.wall = true;
      if (c == '#') a.blocker = true;
      if (c == 'R' || c == 'B') a.path = c == 'R' ? 1 : 2;
      if (c == 'r' || c == 'b') a.block = c == 'r' ? 1 : 2;
    }
    line.push_back(a);
    i = j + 1;
  }
  line.resize(20);
  return line;
}

class WrittenReading : public testing::TestWithParam<WrittenCase> {};

TEST_P(WrittenReading, EndsWhereTheRulesAsWrittenSay) {
  const WrittenCase& c = GetParam();
  EXPECT_EQ(testing_boards::writtenSlideEnd(c.me == 'r' ? 1 : 2, aheadOf(c.ahead)).value_or(0), c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WrittenReading,
    testing::Values(WrittenCase{"QueuePacks", 'r', "r r |", 1}, WrittenCase{"NoWallAhead", 'r', ". . #", 0},
                    WrittenCase{"LastWallBeforeTheBlocker", 'r', "| | # . |", 2},
                    WrittenCase{"BlockerBeforeTheNearestWall", 'r', "# | . . |", 0},
                    WrittenCase{"PassesItsPath", 'r', ". R . . |", 5}, WrittenCase{"StopsBeforeAnother", 'b', ". R . . |", 1},
                    WrittenCase{"QueuesBehindAPassingBlock", 'b', "r . R . |", 2},
                    WrittenCase{"CaseA", 'r', ". R | # . R . |", 3},
                    // Kept faults: the only path of its colour ignores the obstacle beyond it
                    // (a jump); the second path of its colour stops it although there is room
                    // beyond.
                    WrittenCase{"JumpsTheObstacleBehindItsPath", 'r', "R # . |", 4},
                    WrittenCase{"StopsBeforeItsSecondPath", 'r', "R | R |", 2},
                    // The block ahead crosses the path, yet this one stops short for it.
                    WrittenCase{"StopsShortForABlockThatCrosses", 'r', "r R . |", 0},
                    // Rests on its path against a block that stays right behind it.
                    WrittenCase{"RestsOnItsPath", 'r', "R b| #", 1}),
    [](const testing::TestParamInfo<WrittenCase>& i) { return std::string(i.param.name); });

TEST(SlideDifferential, SoundResultsOfTheRulesAsWrittenAreKept) {
  const unsigned boards = fromEnv("TOMELI_DIFF_BOARDS", 800), first = fromEnv("TOMELI_DIFF_SEED", 1);
  Figures f;
  int failures = 0;
  for (unsigned seed = first; seed < first + boards && failures < 5; ++seed)
    for (const auto& b : {testing_boards::randomBoard(seed, testing_boards::kNoDevices), randomStrip(seed)}) {
      std::string failure = playBoard(b, 12, f);
      if (!failure.empty()) {
        ++failures;
        ADD_FAILURE() << failure;
      }
    }
  std::cout << f.boards << " boards, " << f.swipes << " swipes, " << f.lines << " lines of blocks: " << f.soundLines
            << " sound by the rules as written (" << f.onOwnPath << " of them rest a block on a path of its colour; "
            << f.blocksCompared << " block ends compared in the others), " << f.unsoundLines << " not sound ("
            << f.packingOnly << " of them only because the line does not pack; the game ends " << f.apartKept
            << " of the lines of these two kinds as written all the same):\n";
  for (int g = 0; g < kFaults; ++g) std::cout << "  " << f.faults[g] << " lines with " << kFaultNames[g] << "\n";
  // A generator that no longer made parseable boards, or lines the rules as written keep
  // sound, would test nothing.
  EXPECT_GT(f.boards, static_cast<int>(boards));
  EXPECT_GT(f.soundLines, f.lines / 2);
  EXPECT_GT(f.unsoundLines, 0);
}

}  // namespace
}  // namespace tomeli
